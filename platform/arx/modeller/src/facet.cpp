// Facets of a body with curved faces. The exact body is rebuilt as an
// OpenCASCADE shape (its surfaces and curves are the same kinds: planes,
// cones, spheres, tori, B-splines; lines, conics, B-splines), repaired by
// ShapeFix where the SAT data leaves something implicit (parameter-space
// curves, seams, poles), and meshed by BRepMesh, which divides an edge once
// for both faces that share it. The triangles are then welded on their exact
// coordinates and checked as any other solid.
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepMesh_IncrementalMesh.hxx>
#include <BRepMesh_Context.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <GeomAPI_ProjectPointOnCurve.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom_Circle.hxx>
#include <Geom_ConicalSurface.hxx>
#include <Geom_CylindricalSurface.hxx>
#include <Geom_Ellipse.hxx>
#include <Geom_Line.hxx>
#include <Geom_Plane.hxx>
#include <Geom_SphericalSurface.hxx>
#include <Geom_SurfaceOfLinearExtrusion.hxx>
#include <Geom_ToroidalSurface.hxx>
#include <IMeshTools_Parameters.hxx>
#include <Poly_Triangulation.hxx>
#include <ShapeFix_Shape.hxx>
#include <Standard_Failure.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColStd_Array2OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Vertex.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Shell.hxx>
#include <TopoDS_Wire.hxx>
#include <gp_Ax2.hxx>
#include <gp_Ax3.hxx>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <unordered_map>
#include <vector>

#include "kvmodeller/modeller.h"

namespace kvm {

int segmentsPerTurn(double facetres) {
    if (!(facetres > 0)) facetres = 0.5;
    facetres = std::min(std::max(facetres, 0.01), 10.0);
    return std::max(8, int(std::ceil(100 * facetres - 1e-9)));
}

namespace {

struct Failure {
    std::string why;
};

gp_Pnt point(const double* p) {
    return gp_Pnt(p[0], p[1], p[2]);
}

gp_Dir direction(const double* v) {
    return gp_Dir(v[0], v[1], v[2]);
}

double length(const double* v) {
    return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
}

// An axis system on `axis` whose x direction is `reference` made
// perpendicular to it (or any perpendicular where they are parallel).
gp_Ax3 frame(const double* origin, const double* axis, const double* reference) {
    const gp_Dir z = direction(axis);
    gp_Vec x(reference[0], reference[1], reference[2]);
    x -= gp_Vec(z) * x.Dot(gp_Vec(z));
    if (x.Magnitude() < 1e-12 * std::max(1.0, length(reference))) return gp_Ax3(point(origin), z);
    return gp_Ax3(point(origin), z, gp_Dir(x));
}

void splineKnots(const std::vector<double>& values, const std::vector<int>& mults,
                 TColStd_Array1OfReal& knots, TColStd_Array1OfInteger& multiplicities) {
    for (size_t i = 0; i < values.size(); ++i) {
        knots.SetValue(int(i) + 1, values[i]);
        multiplicities.SetValue(int(i) + 1, mults[i]);
    }
}

int sum(const std::vector<int>& values) {
    int total = 0;
    for (int v : values)
        total += v;
    return total;
}

Handle(Geom_Curve) splineCurve(const kvf::BrepSpline& s) {
    const int n = int(s.poleCount());
    if (s.knots.size() < 2 || s.knots.size() != s.multiplicities.size() ||
        sum(s.multiplicities) != n + s.degree + 1 || (s.rational && s.weights.size() != size_t(n)))
        throw Failure{"a B-spline curve whose knots do not match its control points"};
    TColgp_Array1OfPnt poles(1, n);
    for (int i = 0; i < n; ++i)
        poles.SetValue(i + 1, point(&s.poles[3 * size_t(i)]));
    TColStd_Array1OfReal knots(1, int(s.knots.size()));
    TColStd_Array1OfInteger mults(1, int(s.knots.size()));
    splineKnots(s.knots, s.multiplicities, knots, mults);
    if (!s.rational) return new Geom_BSplineCurve(poles, knots, mults, s.degree);
    TColStd_Array1OfReal weights(1, n);
    for (int i = 0; i < n; ++i)
        weights.SetValue(i + 1, s.weights[size_t(i)]);
    return new Geom_BSplineCurve(poles, weights, knots, mults, s.degree);
}

Handle(Geom_Surface) splineSurface(const kvf::BrepSplineSurface& s) {
    const int nu = int(s.countU), nv = int(s.countV);
    if (s.knotsU.size() < 2 || s.knotsV.size() < 2 || s.knotsU.size() != s.multiplicitiesU.size() ||
        s.knotsV.size() != s.multiplicitiesV.size() || sum(s.multiplicitiesU) != nu + s.degreeU + 1 ||
        sum(s.multiplicitiesV) != nv + s.degreeV + 1 || s.poles.size() != 3 * s.countU * s.countV ||
        (s.rational && s.weights.size() != s.countU * s.countV))
        throw Failure{"a B-spline surface whose knots do not match its control points"};
    TColgp_Array2OfPnt poles(1, nu, 1, nv);
    for (int j = 0; j < nv; ++j)
        for (int i = 0; i < nu; ++i)
            poles.SetValue(i + 1, j + 1, point(&s.poles[3 * (size_t(j) * s.countU + size_t(i))]));
    TColStd_Array1OfReal knotsU(1, int(s.knotsU.size())), knotsV(1, int(s.knotsV.size()));
    TColStd_Array1OfInteger multsU(1, int(s.knotsU.size())), multsV(1, int(s.knotsV.size()));
    splineKnots(s.knotsU, s.multiplicitiesU, knotsU, multsU);
    splineKnots(s.knotsV, s.multiplicitiesV, knotsV, multsV);
    if (!s.rational)
        return new Geom_BSplineSurface(poles, knotsU, knotsV, multsU, multsV, s.degreeU, s.degreeV);
    TColStd_Array2OfReal weights(1, nu, 1, nv);
    for (int j = 0; j < nv; ++j)
        for (int i = 0; i < nu; ++i)
            weights.SetValue(i + 1, j + 1, s.weights[size_t(j) * s.countU + size_t(i)]);
    return new Geom_BSplineSurface(poles, weights, knotsU, knotsV, multsU, multsV, s.degreeU, s.degreeV);
}

// An ellipse with its major axis along `major` (the longer one first, as
// OpenCASCADE wants it).
Handle(Geom_Curve) ellipse(const double* centre, const double* normal, const double* major, double ratio) {
    const double radius = length(major);
    if (std::fabs(ratio - 1) < 1e-12) return new Geom_Circle(frame(centre, normal, major).Ax2(), radius);
    gp_Ax2 axes = frame(centre, normal, major).Ax2();
    if (ratio > 1) {
        axes = gp_Ax2(axes.Location(), axes.Direction(), axes.YDirection());
        return new Geom_Ellipse(axes, radius * ratio, radius);
    }
    return new Geom_Ellipse(axes, radius, radius * ratio);
}

Handle(Geom_Surface) surface(const kvf::BrepSurface& s) {
    switch (s.type) {
    case kvf::BrepSurface::Type::Plane:
        return new Geom_Plane(frame(s.origin, s.axis, s.reference));
    case kvf::BrepSurface::Type::Cone: {
        const double radius = length(s.reference);
        const double angle = std::atan(s.sine / s.cosine);
        if (std::fabs(s.ratio - 1) < 1e-12) {
            const gp_Ax3 axes = frame(s.origin, s.axis, s.reference);
            if (std::fabs(angle) < 1e-12) return new Geom_CylindricalSurface(axes, radius);
            return new Geom_ConicalSurface(axes, angle, radius);
        }
        if (std::fabs(angle) < 1e-12)
            return new Geom_SurfaceOfLinearExtrusion(ellipse(s.origin, s.axis, s.reference, s.ratio),
                                                     direction(s.axis));
        throw Failure{"an elliptical cone"};
    }
    case kvf::BrepSurface::Type::Sphere:
        return new Geom_SphericalSurface(frame(s.origin, s.axis, s.reference), std::fabs(s.radius));
    case kvf::BrepSurface::Type::Torus:
        return new Geom_ToroidalSurface(frame(s.origin, s.axis, s.reference), s.major, std::fabs(s.minor));
    case kvf::BrepSurface::Type::Spline:
        return splineSurface(s.spline);
    }
    throw Failure{"an unknown surface"};
}

Handle(Geom_Curve) curve(const kvf::BrepCurve& c) {
    switch (c.type) {
    case kvf::BrepCurve::Type::Straight:
        return new Geom_Line(point(c.origin), direction(c.direction));
    case kvf::BrepCurve::Type::Ellipse:
        return ellipse(c.origin, c.direction, c.major, c.ratio);
    case kvf::BrepCurve::Type::Spline:
        return splineCurve(c.spline);
    }
    throw Failure{"an unknown curve"};
}

// The body's scale, for tolerances that follow its size.
double size(const kvf::Brep& brep) {
    double lo[3] = {HUGE_VAL, HUGE_VAL, HUGE_VAL}, hi[3] = {-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
    for (size_t i = 0; i < brep.vertices.size(); ++i) {
        lo[i % 3] = std::min(lo[i % 3], brep.vertices[i]);
        hi[i % 3] = std::max(hi[i % 3], brep.vertices[i]);
    }
    double diagonal = 0;
    for (int k = 0; k < 3; ++k)
        if (hi[k] >= lo[k]) diagonal = std::max(diagonal, hi[k] - lo[k]);
    for (const kvf::BrepSurface& s : brep.surfaces) // a sphere or torus bounded by no vertex
        diagonal = std::max({diagonal, 2 * std::fabs(s.radius), 2 * (s.major + std::fabs(s.minor))});
    return diagonal > 0 ? diagonal : 1;
}

class Builder {
  public:
    Builder(const kvf::Brep& brep) : brep_(brep), tolerance_(1e-7 * size(brep)) {}

    TopoDS_Shape build() {
        vertices_.resize(brep_.vertices.size() / 3);
        for (size_t v = 0; v < vertices_.size(); ++v)
            builder_.MakeVertex(vertices_[v], point(&brep_.vertices[3 * v]), tolerance_);
        edges_.resize(brep_.edges.size());
        for (size_t e = 0; e < brep_.edges.size(); ++e)
            edges_[e] = edge(e);
        TopoDS_Shell shell;
        builder_.MakeShell(shell);
        for (size_t f = 0; f < brep_.faces.size(); ++f)
            builder_.Add(shell, face(f));
        return shell;
    }

  private:
    // Where a vertex lies on the curve; a closed curve's end parameter is
    // a turn after its start.
    static double parameter(const Handle(Geom_Curve) & c, const gp_Pnt& p) {
        GeomAPI_ProjectPointOnCurve projection(p, c);
        if (projection.NbPoints() == 0) throw Failure{"a vertex that does not lie on its edge's curve"};
        return projection.LowerDistanceParameter();
    }

    TopoDS_Edge edge(size_t index) {
        const kvf::BrepEdge& e = brep_.edges[index];
        TopoDS_Edge out;
        if (e.curve < 0) return out; // a point: ShapeFix makes the degenerate edges a face needs
        Handle(Geom_Curve) c = curve(brep_.curves[size_t(e.curve)]);
        if (e.reversed) c = c->Reversed();
        const TopoDS_Vertex &v1 = vertices_.at(e.start), &v2 = vertices_.at(e.end);
        double p1 = parameter(c, BRep_Tool::Pnt(v1)), p2 = parameter(c, BRep_Tool::Pnt(v2));
        if (c->IsPeriodic()) {
            const double period = c->Period();
            while (p2 <= p1 + 1e-12 * period)
                p2 += period;
            while (p2 > p1 + period + 1e-12 * period)
                p2 -= period;
        }
        if (!(p2 > p1)) throw Failure{"an edge that runs backwards along its curve"};
        BRepBuilderAPI_MakeEdge make(c, v1, v2, p1, p2);
        if (!make.IsDone()) throw Failure{"an edge whose vertices do not lie on its curve"};
        return make.Edge();
    }

    TopoDS_Face face(size_t index) {
        const kvf::BrepFace& f = brep_.faces[index];
        const kvf::BrepSurface& s = brep_.surfaces.at(size_t(f.surface));
        TopoDS_Face out;
        builder_.MakeFace(out, surface(s), tolerance_);
        const bool reversed = f.reversed != s.reversed;
        for (uint32_t l = brep_.faceLoopStart[index]; l < brep_.faceLoopStart[index + 1]; ++l) {
            TopoDS_Wire wire;
            builder_.MakeWire(wire);
            bool any = false;
            for (uint32_t c = brep_.loopStart[l]; c < brep_.loopStart[l + 1]; ++c) {
                const kvf::BrepCoedge& coedge = brep_.coedges[c];
                const TopoDS_Edge& e = edges_.at(coedge.edge);
                if (e.IsNull()) continue;
                builder_.Add(wire, coedge.reversed ? e.Reversed() : TopoDS_Shape(e));
                any = true;
            }
            // OpenCASCADE reads a face's wires against the surface's own
            // normal; SAT's loops run with the face's outside on their left.
            // On a face of a sphere bounded by one circle only the direction
            // tells the cap from the rest of the sphere.
            if (any) builder_.Add(out, reversed ? wire.Reversed() : TopoDS_Shape(wire));
        }
        // The loops run with the outside on their left; the surface's own
        // normal may point the other way.
        if (reversed) out.Reverse();
        return out;
    }

    const kvf::Brep& brep_;
    double tolerance_;
    BRep_Builder builder_;
    std::vector<TopoDS_Vertex> vertices_;
    std::vector<TopoDS_Edge> edges_;
};

struct PointHash {
    size_t operator()(const std::array<double, 3>& p) const {
        const std::hash<double> h;
        return h(p[0]) * 73856093u ^ h(p[1]) * 19349663u ^ h(p[2]) * 83492791u;
    }
};

} // namespace

Status facet(const kvf::Brep& brep, double facetres, kvf::Polyhedron& out, std::string& why) {
    out.clear();
    try {
        TopoDS_Shape shape = Builder(brep).build();
        Handle(ShapeFix_Shape) fix = new ShapeFix_Shape(shape);
        fix->SetPrecision(1e-7 * size(brep));
        fix->Perform();
        shape = fix->Shape();

        // BRepMesh bounds the angle between a segment and the tangents at
        // its ends (half the angle the segment spans on a circle) and the
        // chord error relative to each edge's and face's size. Measured on
        // circles, spheres and tori, these two make n segments per turn,
        // the chord error a hair looser so that rounding never adds one.
        const int n = segmentsPerTurn(facetres);
        IMeshTools_Parameters parameters;
        parameters.Angle = 4 * M_PI / n;
        parameters.AngleInterior = parameters.Angle;
        parameters.Relative = true;
        parameters.Deflection = (1 - std::cos(1.05 * 2 * M_PI / n)) / 2;
        parameters.DeflectionInterior = parameters.Deflection;
        parameters.MinSize = 1e-9 * size(brep);
        parameters.InParallel = true;
        BRepMesh_IncrementalMesh mesher;
        mesher.SetShape(shape);
        mesher.ChangeParameters() = parameters;
        // Delabella's sweep triangulates a face's points in time close to
        // linear; the default Delaunay insertion grew with the square of the
        // facets of a fine sphere.
        mesher.Perform(new BRepMesh_Context(IMeshTools_MeshAlgoType_Delabella));
        if (!mesher.IsDone()) {
            why = "the faces could not be divided into facets";
            return Status::BooleanFailed;
        }

        // Weld on exact coordinates: an edge's points are the same for both
        // of its faces.
        std::unordered_map<std::array<double, 3>, uint32_t, PointHash> ids;
        auto id = [&](const gp_Pnt& p) {
            const std::array<double, 3> key{p.X(), p.Y(), p.Z()};
            auto [it, added] = ids.emplace(key, uint32_t(out.vertexCount()));
            if (added) out.addPoint(key[0], key[1], key[2]);
            return it->second;
        };
        for (TopExp_Explorer faces(shape, TopAbs_FACE); faces.More(); faces.Next()) {
            const TopoDS_Face& face = TopoDS::Face(faces.Current());
            TopLoc_Location location;
            const Handle(Poly_Triangulation)& mesh = BRep_Tool::Triangulation(face, location);
            if (mesh.IsNull()) {
                why = "a face could not be divided into facets";
                return Status::BooleanFailed;
            }
            const bool reversed = face.Orientation() == TopAbs_REVERSED;
            std::vector<uint32_t> node(size_t(mesh->NbNodes()) + 1);
            for (int i = 1; i <= mesh->NbNodes(); ++i)
                node[size_t(i)] = id(mesh->Node(i).Transformed(location));
            for (int t = 1; t <= mesh->NbTriangles(); ++t) {
                int a, b, c;
                mesh->Triangle(t).Get(a, b, c);
                if (reversed) std::swap(b, c);
                const uint32_t corners[3] = {node[size_t(a)], node[size_t(b)], node[size_t(c)]};
                if (corners[0] == corners[1] || corners[1] == corners[2] || corners[0] == corners[2])
                    continue;
                out.loopVertices.insert(out.loopVertices.end(), corners, corners + 3);
                out.loopStart.push_back(uint32_t(out.loopVertices.size()));
                out.faceLoopStart.push_back(uint32_t(out.loopCount()));
            }
        }
    } catch (const Failure& failure) {
        out.clear();
        why = "the body has " + failure.why;
        return Status::InvalidData;
    } catch (const Standard_Failure& failure) {
        out.clear();
        why = std::string("the body's geometry was refused: ") + failure.GetMessageString();
        return Status::InvalidData;
    }
    // The body's own transform moves the facets into place.
    if (!out.empty()) {
        const double* t = brep.transform;
        const double matrix[16] = {t[0], t[1], t[2],  t[3],  t[4], t[5], t[6], t[7],
                                   t[8], t[9], t[10], t[11], 0,    0,    0,    1};
        if (const Status status = transform(out, matrix); status != Status::Ok) {
            why = "the body's transform is not a valid placement";
            return status;
        }
    }
    out.closed = brep.closed;
    return Status::Ok;
}

} // namespace kvm
