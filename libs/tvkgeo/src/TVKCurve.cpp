// Shape tests of curves on their NURBS forms.
#include "TVKGeo.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// The curve's NURBS form with its Euclidean control points and the
// tolerance its scale gives; false for a curve the tests cannot judge.
struct Form {
    ON_NurbsCurve nurbs;
    std::vector<ON_3dPoint> points;
    double tolerance = 0;

    bool read(const ON_Curve* curve) {
        if (!curve || curve->GetNurbForm(nurbs) == 0 || !nurbs.IsValid() || nurbs.Dimension() > 3)
            return false;
        double scale = 1;
        for (int i = 0; i < nurbs.CVCount(); ++i) {
            // A weight not above 0 leaves the curve outside its control polygon.
            if (!(nurbs.Weight(i) > 0)) return false;
            ON_3dPoint p;
            nurbs.GetCV(i, p);
            points.push_back(p);
            scale = std::max({scale, std::fabs(p.x), std::fabs(p.y), std::fabs(p.z)});
        }
        tolerance = TVKCurve::kShapeTolerance * scale;
        return true;
    }
};

// A circle through three points, as a plane at the centre whose x axis
// points to a and whose normal turns a to b to c counter-clockwise.
bool CircleThrough(const ON_3dPoint& a, const ON_3dPoint& b, const ON_3dPoint& c, ON_Plane& plane,
                   double& radius) {
    const ON_3dVector u = b - a, v = c - a;
    const ON_3dVector n = ON_CrossProduct(u, v);
    const double nn = n * n;
    if (!(nn > 0)) return false;
    // The centre solves |x - a| = |x - b| = |x - c| in the plane of the three.
    const ON_3dVector offset =
        (ON_CrossProduct(n, u) * (v * v) + ON_CrossProduct(v, n) * (u * u)) * (0.5 / nn);
    const ON_3dPoint center = a + offset;
    radius = offset.Length();
    return radius > 0 && plane.CreateFromFrame(center, a - center, ON_CrossProduct(n, a - center));
}

// The arc a curve runs along: its plane (at the centre, x towards the
// start, turning counter-clockwise about the normal), radius and the angle
// it sweeps.
struct Turn {
    Form form;
    ON_Plane plane;
    double radius = 0, sweep = 0;
};

// Whether the curve runs along an arc: plane and radius from three points
// of it, every control point in the plane, every sampled point on the
// circle, always turning forwards.
bool ArcOf(const ON_Curve* curve, Turn& turn) {
    if (!turn.form.read(curve)) return false;
    const Form& form = turn.form;
    ON_Plane& plane = turn.plane;
    double& radius = turn.radius;
    double& sweep = turn.sweep;
    const ON_NurbsCurve& c = form.nurbs;
    if (c.Degree() < 2) return false;
    const ON_Interval d = c.Domain();
    if (!CircleThrough(c.PointAt(d[0]), c.PointAt(d.ParameterAt(1.0 / 3)), c.PointAt(d.ParameterAt(2.0 / 3)),
                       plane, radius))
        return false;
    const double tol = form.tolerance;
    for (const ON_3dPoint& p : form.points)
        if (std::fabs(plane.DistanceTo(p)) > tol) return false;
    auto angleOf = [&plane](const ON_3dPoint& p) {
        double s = 0, t = 0;
        plane.ClosestPointTo(p, &s, &t);
        return std::atan2(t, s);
    };
    sweep = 0;
    double previous = 0; // the angle of the curve's start, on the x axis
    const int samples = 16;
    for (int k = c.Order() - 2; k < c.CVCount() - 1; ++k) {
        const ON_Interval span(c.Knot(k), c.Knot(k + 1));
        if (!(span.Length() > 0)) continue;
        for (int i = 1; i <= samples; ++i) {
            const ON_3dPoint p = c.PointAt(span.ParameterAt(static_cast<double>(i) / samples));
            if (std::fabs(p.DistanceTo(plane.origin) - radius) > tol || std::fabs(plane.DistanceTo(p)) > tol)
                return false;
            const double angle = angleOf(p);
            double step = angle - previous;
            if (step <= -ON_PI) step += 2 * ON_PI;
            if (step > ON_PI) step -= 2 * ON_PI;
            // Standing still or turning back is no arc.
            if (!(step * radius > tol)) return false;
            sweep += step;
            previous = angle;
        }
    }
    // Once round at most.
    return sweep <= 2 * ON_PI + tol / radius;
}

} // namespace

int TVKCurve::IsLine(const ON_Curve* curve, ON_Line& line) {
    Form form;
    if (!form.read(curve)) return 0;
    const ON_3dPoint start = form.nurbs.PointAtStart(), end = form.nurbs.PointAtEnd();
    ON_3dVector direction = end - start;
    const double length = direction.Length();
    if (!(length > form.tolerance)) return 0;
    direction = direction * (1 / length);
    double along = -form.tolerance;
    for (const ON_3dPoint& p : form.points) {
        const ON_3dVector v = p - start;
        const double s = v * direction;
        if ((v - direction * s).Length() > form.tolerance) return 0;
        if (s < along - form.tolerance || s > length + form.tolerance) return 0;
        along = std::max(along, s);
    }
    line = ON_Line(start, end);
    return 1;
}

int TVKCurve::IsCircle(const ON_Curve* curve, ON_Circle& circle) {
    Turn turn;
    if (!ArcOf(curve, turn)) return 0;
    const double tolerance = turn.form.tolerance;
    if (std::fabs(turn.sweep - 2 * ON_PI) * turn.radius > tolerance) return 0;
    if (turn.form.nurbs.PointAtStart().DistanceTo(turn.form.nurbs.PointAtEnd()) > tolerance) return 0;
    circle = ON_Circle(turn.plane, turn.radius);
    return 1;
}

int TVKCurve::IsArc(const ON_Curve* curve, ON_Arc& arc) {
    Turn turn;
    if (!ArcOf(curve, turn)) return 0;
    // The sweep as the end point gives it, rather than the sum of the steps.
    double s = 0, t = 0;
    turn.plane.ClosestPointTo(turn.form.nurbs.PointAtEnd(), &s, &t);
    double end = std::atan2(t, s);
    end += 2 * ON_PI * std::round((turn.sweep - end) / (2 * ON_PI));
    arc = ON_Arc(ON_Circle(turn.plane, turn.radius), ON_Interval(0.0, end));
    return 1;
}

int TVKCurve::IsPolyline(const ON_Curve* curve, ON_Polyline& polyline) {
    Form form;
    if (!form.read(curve) || form.nurbs.Degree() != 1) return 0;
    ON_Polyline points;
    for (const ON_3dPoint& p : form.points)
        points.Append(p);
    polyline = points;
    return 1;
}
