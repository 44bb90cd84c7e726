// Circles, arcs and ellipses, with their NURBS forms.
#include "opennurbs.h"

#include <cmath>

namespace {

// One rational quadratic span per `spans` equal parts of the angle interval
// a0 to a1 of the ellipse with radii r0 and r1 in the plane: end points of
// weight 1 on the curve, middle points where the end tangents meet, of
// weight cos(half the span's angle). A circle is the ellipse with equal radii.
void ConicNurbForm(const ON_Plane& plane, double r0, double r1, double a0, double a1, int spans,
                   ON_NurbsCurve& out) {
    out.Create(3, true, 3, 2 * spans + 1);
    const double step = (a1 - a0) / spans;
    const double w = std::cos(0.5 * step);
    for (int s = 0; s <= spans; ++s) {
        // The last knot and point are the interval's end itself, not a sum of steps.
        const double a = s == spans ? a1 : a0 + s * step;
        out.SetCV(2 * s, plane.PointAt(r0 * std::cos(a), r1 * std::sin(a)));
        // Each knot twice: the spans meet with a kink in the parameters only.
        out.SetKnot(2 * s, a);
        out.SetKnot(2 * s + 1, a);
        if (s == spans) break;
        const double m = a + 0.5 * step;
        const ON_3dPoint corner = plane.PointAt(r0 * std::cos(m) / w, r1 * std::sin(m) / w);
        out.SetCV(2 * s + 1, ON_4dPoint(corner.x * w, corner.y * w, corner.z * w, w));
    }
}

// The whole ellipse in four quarter spans, its points on the axes and at the
// corners of the bounding rectangle given exactly rather than through sines
// and cosines of multiples of pi/2.
void FullConicNurbForm(const ON_Plane& plane, double r0, double r1, ON_NurbsCurve& out) {
    static const int kDir[9][2] = {{1, 0},   {1, 1},  {0, 1},  {-1, 1}, {-1, 0},
                                   {-1, -1}, {0, -1}, {1, -1}, {1, 0}};
    const double w = std::sqrt(0.5);
    out.Create(3, true, 3, 9);
    for (int i = 0; i < 9; ++i) {
        const ON_3dPoint p = plane.PointAt(kDir[i][0] * r0, kDir[i][1] * r1);
        if (i % 2 == 0)
            out.SetCV(i, p);
        else
            out.SetCV(i, ON_4dPoint(p.x * w, p.y * w, p.z * w, w));
    }
    const double quarter = 0.5 * ON_PI;
    const double knots[10] = {0.0,   0.0,           quarter,       quarter,     ON_PI,
                              ON_PI, 3.0 * quarter, 3.0 * quarter, 2.0 * ON_PI, 2.0 * ON_PI};
    for (int k = 0; k < 10; ++k)
        out.SetKnot(k, knots[k]);
}

} // namespace

ON_Circle::ON_Circle(const ON_Plane& p, double r) {
    Create(p, r);
}

ON_Circle::ON_Circle(const ON_3dPoint& center, double r) {
    Create(center, r);
}

ON_Circle::ON_Circle(const ON_Plane& p, const ON_3dPoint& center, double r) {
    Create(p, center, r);
}

bool ON_Circle::Create(const ON_Plane& p, double r) {
    plane = p;
    radius = r;
    return IsValid();
}

bool ON_Circle::Create(const ON_3dPoint& center, double r) {
    ON_Plane p;
    p.origin = center;
    return Create(p, r);
}

bool ON_Circle::Create(const ON_Plane& p, const ON_3dPoint& center, double r) {
    ON_Plane moved = p;
    moved.origin = center;
    return Create(moved, r);
}

bool ON_Circle::IsValid() const {
    return ON_IsValid(radius) && radius > ON_ZERO_TOLERANCE && plane.IsValid();
}

double ON_Circle::Circumference() const {
    return 2.0 * ON_PI * std::fabs(radius);
}

ON_3dPoint ON_Circle::PointAt(double t) const {
    return plane.PointAt(radius * std::cos(t), radius * std::sin(t));
}

ON_3dVector ON_Circle::TangentAt(double t) const {
    ON_3dVector tangent = plane.xaxis * -std::sin(t) + plane.yaxis * std::cos(t);
    tangent.Unitize();
    return tangent;
}

ON_3dVector ON_Circle::DerivativeAt(int derivative, double t) const {
    // Each derivative turns the point a quarter turn further.
    const double c = std::cos(t), s = std::sin(t);
    double a, b;
    switch (((derivative % 4) + 4) % 4) {
    case 0:
        a = c, b = s;
        break;
    case 1:
        a = -s, b = c;
        break;
    case 2:
        a = -c, b = -s;
        break;
    default:
        a = s, b = -c;
        break;
    }
    return (plane.xaxis * a + plane.yaxis * b) * radius;
}

int ON_Circle::GetNurbForm(ON_NurbsCurve& nurbs_curve) const {
    if (!IsValid()) return 0;
    FullConicNurbForm(plane, radius, radius, nurbs_curve);
    return 2;
}

ON_Arc::ON_Arc() : m_angle(0.0, 2.0 * ON_PI) {}

ON_Arc::ON_Arc(const ON_Circle& circle, double angle_in_radians) {
    Create(circle, angle_in_radians);
}

ON_Arc::ON_Arc(const ON_Circle& circle, ON_Interval angle_interval_in_radians) {
    Create(circle, angle_interval_in_radians);
}

ON_Arc::ON_Arc(const ON_Plane& p, double r, double angle_in_radians) {
    Create(ON_Circle(p, r), angle_in_radians);
}

bool ON_Arc::Create(const ON_Circle& circle, double angle_in_radians) {
    return Create(circle, ON_Interval(0.0, angle_in_radians));
}

bool ON_Arc::Create(const ON_Circle& circle, ON_Interval angle_interval_in_radians) {
    static_cast<ON_Circle&>(*this) = circle;
    m_angle = angle_interval_in_radians;
    return IsValid();
}

bool ON_Arc::IsValid() const {
    return ON_Circle::IsValid() && m_angle.IsValid() && AngleRadians() > ON_ZERO_TOLERANCE &&
           AngleRadians() <= 2.0 * ON_PI + ON_ZERO_TOLERANCE;
}

bool ON_Arc::IsCircle() const {
    return std::fabs(std::fabs(AngleRadians()) - 2.0 * ON_PI) <= ON_ZERO_TOLERANCE;
}

bool ON_Arc::SetAngleRadians(double angle_in_radians) {
    m_angle.m_t[1] = m_angle.m_t[0] + angle_in_radians;
    return IsValid();
}

bool ON_Arc::SetAngleIntervalRadians(ON_Interval angle_in_radians) {
    m_angle = angle_in_radians;
    return IsValid();
}

double ON_Arc::Length() const {
    return std::fabs(AngleRadians() * radius);
}

int ON_Arc::GetNurbForm(ON_NurbsCurve& nurbs_curve) const {
    if (!IsValid()) return 0;
    // A hair over a quarter (or half) turn, as rounding leaves it, still
    // takes the smaller number of spans.
    const double angle = AngleRadians();
    const double slack = 1.0e-8;
    const int spans = angle <= 0.5 * ON_PI + slack ? 1 : angle <= ON_PI + slack ? 2 : 4;
    ConicNurbForm(plane, radius, radius, m_angle[0], m_angle[1], spans, nurbs_curve);
    return 2;
}

ON_Ellipse::ON_Ellipse(const ON_Plane& p, double r0, double r1) {
    Create(p, r0, r1);
}

bool ON_Ellipse::Create(const ON_Plane& p, double r0, double r1) {
    plane = p;
    radius[0] = r0;
    radius[1] = r1;
    return IsValid();
}

bool ON_Ellipse::IsValid() const {
    return plane.IsValid() && ON_IsValid(radius[0]) && ON_IsValid(radius[1]) &&
           radius[0] > ON_ZERO_TOLERANCE && radius[1] > ON_ZERO_TOLERANCE;
}

ON_3dPoint ON_Ellipse::PointAt(double t) const {
    return plane.PointAt(radius[0] * std::cos(t), radius[1] * std::sin(t));
}

int ON_Ellipse::GetNurbForm(ON_NurbsCurve& nurbs_curve) const {
    if (!IsValid()) return 0;
    FullConicNurbForm(plane, radius[0], radius[1], nurbs_curve);
    return 2;
}
