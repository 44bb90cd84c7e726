// Readers of the host's points and curves into openNURBS: points, line
// curves for lines, rays and construction lines, arc curves for circles and
// arcs, NURBS curves for ellipses and splines, polyline curves and composite
// curves for polylines.
#include <cmath>
#include <memory>

#include "convert_internal.h"

namespace {

// The arc curve on the circle of centre, normal and radius from start to end,
// counter-clockwise about the normal. The plane's x axis is the one openNURBS
// picks for the normal, so the angles are measured from it.
ON_ArcCurve ArcCurveFrom(const AcGePoint3d& center, const AcGeVector3d& normal, double radius,
                         const AcGePoint3d& start, const AcGePoint3d& end) {
    const ON_Plane plane(ToOnPoint(center), ToOnVector(normal));
    const ON_Circle circle(plane, ToOnPoint(center), radius);
    auto angleOf = [&plane](const AcGePoint3d& point) {
        double s = 0, t = 0;
        plane.ClosestPointTo(ToOnPoint(point), &s, &t);
        return std::atan2(t, s);
    };
    const double a0 = angleOf(start);
    double a1 = angleOf(end);
    while (a1 <= a0)
        a1 += 2 * ON_PI;
    return ON_ArcCurve(ON_Arc(circle, ON_Interval(a0, a1)));
}

// The vertices of a 2D or 3D polyline, each opened for read in turn, as
// points; a vertex that cannot be opened as its kind is skipped. A closed
// polyline repeats its first point at the end.
template <class Vertex, class Polyline, class PointOf>
ON_PolylineCurve PolylineCurveOf(Polyline* polyline, PointOf pointOf) {
    ON_3dPointArray points;
    std::unique_ptr<AcDbObjectIterator> iterator(polyline->vertexIterator());
    for (; !iterator->done(); iterator->step(false, true)) {
        const OpenedObject<Vertex> vertex(iterator->objectId(), AcDb::kForRead);
        if (vertex.ok()) points.Append(pointOf(*vertex));
    }
    if (polyline->isClosed() && points.Count() > 0) points.Append(points[0]);
    return ON_PolylineCurve(points);
}

} // namespace

int PointEntityToPoint(AcDbPoint* entity, ON_Point& point) {
    point = ON_Point(ToOnPoint(entity->position()));
    return 1;
}

int LineToCurve(AcDbLine* line, ON_LineCurve& curve) {
    curve = ON_LineCurve(ToOnPoint(line->startPoint()), ToOnPoint(line->endPoint()));
    return 1;
}

int RayToCurve(AcDbRay* ray, ON_LineCurve& curve) {
    const AcGePoint3d base = ray->basePoint();
    curve = ON_LineCurve(ToOnPoint(base), ToOnPoint(base + ray->unitDir()));
    return 1;
}

int XlineToCurve(AcDbXline* xline, ON_LineCurve& curve) {
    const AcGePoint3d base = xline->basePoint();
    const AcGeVector3d direction = xline->unitDir();
    curve = ON_LineCurve(ToOnPoint(base + direction), ToOnPoint(base - direction));
    return 1;
}

int CircleToCurve(AcDbCircle* circle, ON_ArcCurve& curve) {
    const ON_Plane plane(ToOnPoint(circle->center()), ToOnVector(circle->normal()));
    curve = ON_ArcCurve(ON_Circle(plane, ToOnPoint(circle->center()), circle->radius()));
    return 1;
}

int ArcToCurve(AcDbArc* arc, ON_ArcCurve& curve) {
    AcGePoint3d start, end;
    arc->getStartPoint(start);
    arc->getEndPoint(end);
    curve = ArcCurveFrom(arc->center(), arc->normal(), arc->radius(), start, end);
    return 1;
}

int EllipseToCurve(AcDbEllipse* ellipse, ON_NurbsCurve& curve) {
    const ON_Plane plane(ToOnPoint(ellipse->center()), ToOnVector(ellipse->majorAxis()),
                         ToOnVector(ellipse->minorAxis()));
    const ON_Ellipse shape(plane, ellipse->majorAxis().length(), ellipse->minorAxis().length());
    if (shape.GetNurbForm(curve) == 0 || ellipse->isClosed() == 1) return 1;
    // An elliptical arc: the ellipse is the circle stretched by the radii in
    // its plane, so the arc is the circle's arc over the same parameters,
    // stretched, and its domain runs between the host's parameters.
    const double t0 = ellipse->paramAtAngle(ellipse->startAngle());
    double t1 = ellipse->paramAtAngle(ellipse->endAngle());
    while (t1 <= t0)
        t1 += 2 * ON_PI;
    ON_NurbsCurve arcForm;
    if (ON_Arc(ON_Circle(plane, 1.0), ON_Interval(t0, t1)).GetNurbForm(arcForm) == 0) return 1;
    ON_Xform stretch(1.0);
    const double radius[3] = {shape.Radius(0), shape.Radius(1), 1.0};
    const ON_3dVector axis[3] = {plane.xaxis, plane.yaxis, plane.zaxis};
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            double sum = 0;
            for (int k = 0; k < 3; ++k)
                sum += axis[k][r] * radius[k] * axis[k][c];
            stretch.m_xform[r][c] = sum;
        }
        stretch.m_xform[r][3] = plane.origin[r] - (stretch.m_xform[r][0] * plane.origin.x +
                                                   stretch.m_xform[r][1] * plane.origin.y +
                                                   stretch.m_xform[r][2] * plane.origin.z);
    }
    arcForm.Transform(stretch);
    curve = arcForm;
    return 1;
}

int LwPolylineToPolyCurve(AcDbPolyline* polyline, ON_PolyCurve& curve) {
    for (unsigned int i = 0; i < polyline->numVerts(); ++i) {
        std::unique_ptr<ON_Curve> segment;
        switch (polyline->segType(i)) {
        case AcDbPolyline::kLine: {
            AcGeLineSeg3d line;
            polyline->getLineSegAt(i, line);
            segment =
                std::make_unique<ON_LineCurve>(ToOnPoint(line.startPoint()), ToOnPoint(line.endPoint()));
            break;
        }
        case AcDbPolyline::kArc: {
            AcGeCircArc3d arc;
            polyline->getArcSegAt(i, arc);
            segment = std::make_unique<ON_ArcCurve>(
                ArcCurveFrom(arc.center(), arc.normal(), arc.radius(), arc.startPoint(), arc.endPoint()));
            break;
        }
        default:
            break;
        }
        // A segment the composite refuses stays ours and goes.
        if (segment && curve.Append(segment.get())) segment.release();
    }
    return 1;
}

int LwPolylineToCurve(AcDbPolyline* polyline, ON_PolylineCurve& curve) {
    ON_3dPointArray points;
    for (unsigned int i = 0; i < polyline->numVerts(); ++i) {
        AcGePoint3d point;
        polyline->getPointAt(i, point);
        points.Append(ToOnPoint(point));
    }
    if (polyline->isClosed() && points.Count() > 0) points.Append(points[0]);
    curve = ON_PolylineCurve(points);
    return 1;
}

int Polyline2dToCurve(AcDb2dPolyline* polyline, ON_PolylineCurve& curve) {
    const double elevation = polyline->elevation();
    curve = PolylineCurveOf<AcDb2dVertex>(polyline, [elevation](const AcDb2dVertex& v) {
        return ON_3dPoint(v.position().x, v.position().y, elevation);
    });
    return 1;
}

int Polyline3dToCurve(AcDb3dPolyline* polyline, ON_PolylineCurve& curve) {
    curve = PolylineCurveOf<AcDb3dPolylineVertex>(
        polyline, [](const AcDb3dPolylineVertex& v) { return ToOnPoint(v.position()); });
    return 1;
}

int SplineToCurve(AcDbSpline* spline, ON_NurbsCurve& curve) {
    int degree = 0;
    Adesk::Boolean rational = false, closed = false, periodic = false;
    AcGePoint3dArray points;
    AcGeDoubleArray knots, weights;
    double controlPtTol = 0, knotTol = 0;
    spline->getNurbsData(degree, rational, closed, periodic, points, knots, weights, controlPtTol, knotTol);
    ON_3dPointArray cvs = ToOnPointArray(points);
    if (!curve.CreateClampedUniformNurbs(3, degree + 1, cvs.Count(), cvs.Array(), 1.0)) return 1;
    // openNURBS keeps the host's knots but the first and the last.
    for (int j = 1; j + 1 < knots.length(); ++j)
        curve.SetKnot(j - 1, knots[j]);
    // A rational spline keeps its weights: without them an exact circle or
    // ellipse would read as another curve.
    if (rational && weights.length() == points.length())
        for (int i = 0; i < weights.length(); ++i)
            curve.SetWeight(i, weights[i]);
    return 1;
}
