#pragma once

#include "opennurbs_plane.h"

class ON_NurbsCurve;

// A circle in its plane: the plane's origin is the centre, its z axis the
// normal, and parameter t (radians) lies at centre + r cos t x + r sin t y.
class ON_CLASS ON_Circle {
  public:
    ON_Plane plane;
    double radius = 1.0;

    // The unit circle of the world xy plane.
    ON_Circle() = default;
    ON_Circle(const ON_Plane& plane, double radius);
    // Parallel to the world xy plane.
    ON_Circle(const ON_3dPoint& center, double radius);
    // The plane moved to the centre.
    ON_Circle(const ON_Plane& plane, const ON_3dPoint& center, double radius);
    bool Create(const ON_Plane& plane, double radius);
    bool Create(const ON_3dPoint& center, double radius);
    bool Create(const ON_Plane& plane, const ON_3dPoint& center, double radius);

    // A valid plane and a radius above ON_ZERO_TOLERANCE.
    bool IsValid() const;
    const ON_3dPoint& Center() const { return plane.origin; }
    const ON_3dVector& Normal() const { return plane.zaxis; }
    const ON_Plane& Plane() const { return plane; }
    double Radius() const { return radius; }
    double Circumference() const;

    ON_3dPoint PointAt(double t) const;
    ON_3dVector TangentAt(double t) const;
    ON_3dVector DerivativeAt(int derivative, double t) const;

    // The rational quadratic of 9 control points over 0 to 2 pi, knots at
    // multiples of pi/2; returns 2, or 0 for an invalid circle.
    int GetNurbForm(ON_NurbsCurve& nurbs_curve) const;
};
