#pragma once
// The exact geometry of an ACIS body as SAT text describes it: faces on
// planes, cones (cylinders among them), spheres, tori and B-spline surfaces,
// bounded by loops of edges on straight lines, ellipses (circles among them)
// and B-spline curves, in flat arrays. Coordinates are the body's own; the
// body's transform is kept beside them and applied by whoever turns the
// geometry into facets.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace kvf {

// A B-spline in openNURBS's and OpenCASCADE's terms: distinct knots with
// their multiplicities, control points (x y z each) and, when rational, one
// weight per control point.
struct BrepSpline {
    int degree = 0;
    bool rational = false;
    bool periodic = false;
    std::vector<double> knots;
    std::vector<int> multiplicities;
    std::vector<double> poles;
    std::vector<double> weights;
    size_t poleCount() const { return poles.size() / 3; }
};

// A B-spline surface: poles row by row, u running fastest
// (pole(i, j) = poles[3 * (j * countU + i)]).
struct BrepSplineSurface {
    int degreeU = 0, degreeV = 0;
    bool rational = false;
    bool periodicU = false, periodicV = false;
    std::vector<double> knotsU, knotsV;
    std::vector<int> multiplicitiesU, multiplicitiesV;
    size_t countU = 0, countV = 0;
    std::vector<double> poles;
    std::vector<double> weights;
};

struct BrepSurface {
    enum class Type { Plane, Cone, Sphere, Torus, Spline };
    Type type = Type::Plane;
    // Plane: a point, the normal, the u direction.
    // Cone: the centre of its base ellipse, the axis, the major axis of the
    //       base ellipse (its length the major radius).
    // Sphere: the centre, the pole direction, the direction of u = 0.
    // Torus: the centre, the axis, the direction of u = 0.
    double origin[3] = {0, 0, 0};
    double axis[3] = {0, 0, 1};
    double reference[3] = {1, 0, 0};
    double ratio = 1;            // cone: minor over major radius of the base
    double sine = 0, cosine = 1; // cone: of its half angle (0 and 1 for a cylinder)
    double radius = 0;           // sphere: radius, negative when its normal points inwards
    double major = 0, minor = 0; // torus: radii; a negative minor radius points the normal inwards
    BrepSplineSurface spline;    // Spline
    bool reversed = false;       // the surface's normal is reversed ("reversed" cones, negative radii)
};

struct BrepCurve {
    enum class Type { Straight, Ellipse, Spline };
    Type type = Type::Straight;
    // Straight: a point and the direction. Ellipse: the centre, the normal,
    // the major axis (its length the major radius).
    double origin[3] = {0, 0, 0};
    double direction[3] = {0, 0, 1};
    double major[3] = {1, 0, 0};
    double ratio = 1; // Ellipse: minor over major radius
    BrepSpline spline;
};

struct BrepEdge {
    uint32_t start = 0, end = 0; // vertex indices, in the edge's direction
    int32_t curve = -1;          // -1: a degenerate edge (a point, as at a cone's apex)
    bool reversed = false;       // the edge runs against its curve
};

struct BrepCoedge {
    uint32_t edge = 0;
    bool reversed = false; // the coedge runs against its edge
};

struct BrepFace {
    int32_t surface = 0;
    bool reversed = false;    // the face's outside is against the surface's normal
    bool doubleSided = false; // a sheet face: no solid on either side
};

struct Brep {
    std::vector<double> vertices; // x, y, z of vertex i at 3*i .. 3*i+2
    std::vector<BrepCurve> curves;
    std::vector<BrepSurface> surfaces;
    std::vector<BrepEdge> edges;
    std::vector<BrepCoedge> coedges; // all loops' coedges, loop after loop
    std::vector<uint32_t> loopStart; // loop l is coedges[loopStart[l] .. loopStart[l+1]); size loops+1
    std::vector<BrepFace> faces;
    std::vector<uint32_t>
        faceLoopStart; // face f owns loops [faceLoopStart[f] .. faceLoopStart[f+1]); size faces+1
    // The body's transform, applied to column vectors: rows of a 3x4 matrix.
    double transform[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
    bool closed = true; // a solid; false for sheets (a double-sided face or a coedge without partner)

    Brep() : loopStart{0}, faceLoopStart{0} {}
    size_t faceCount() const { return faces.size(); }
};

} // namespace kvf
