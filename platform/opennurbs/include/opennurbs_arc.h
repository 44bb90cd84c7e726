#pragma once

#include "opennurbs_circle.h"

// A piece of a circle: its angle interval m_angle (radians, from the plane's
// x axis, counter-clockwise about the normal).
class ON_CLASS ON_Arc : public ON_Circle {
  public:
    ON_Interval m_angle;

    // The unit circle of the world xy plane, 0 to 2 pi.
    ON_Arc();
    // 0 to angle_in_radians.
    ON_Arc(const ON_Circle& circle, double angle_in_radians);
    ON_Arc(const ON_Circle& circle, ON_Interval angle_interval_in_radians);
    ON_Arc(const ON_Plane& plane, double radius, double angle_in_radians);
    bool Create(const ON_Circle& circle, double angle_in_radians);
    bool Create(const ON_Circle& circle, ON_Interval angle_interval_in_radians);

    // A valid circle and an increasing angle interval of at most 2 pi.
    bool IsValid() const;
    // The angle differs from 2 pi by at most ON_ZERO_TOLERANCE.
    bool IsCircle() const;
    double AngleRadians() const { return m_angle.Length(); }
    ON_Interval DomainRadians() const { return m_angle; }
    ON_Interval Domain() const { return m_angle; }
    bool SetAngleRadians(double angle_in_radians);
    bool SetAngleIntervalRadians(ON_Interval angle_in_radians);

    ON_3dPoint StartPoint() const { return PointAt(m_angle[0]); }
    ON_3dPoint MidPoint() const { return PointAt(m_angle.ParameterAt(0.5)); }
    ON_3dPoint EndPoint() const { return PointAt(m_angle[1]); }
    double Length() const;

    // Rational quadratic spans of equal angle, one for an angle up to a
    // quarter turn, two up to a half turn, four beyond; the knots run over
    // the angle interval. Returns 2, or 0 for an invalid arc.
    int GetNurbForm(ON_NurbsCurve& nurbs_curve) const;
};
