#pragma once

#include "opennurbs_plane.h"

class ON_NurbsCurve;

// An ellipse in its plane: parameter t lies at
// origin + radius[0] cos t xaxis + radius[1] sin t yaxis.
class ON_CLASS ON_Ellipse {
  public:
    ON_Plane plane;
    double radius[2] = {1.0, 1.0};

    ON_Ellipse() = default;
    ON_Ellipse(const ON_Plane& plane, double r0, double r1);
    bool Create(const ON_Plane& plane, double r0, double r1);

    // A valid plane and both radii above ON_ZERO_TOLERANCE.
    bool IsValid() const;
    const ON_3dPoint& Center() const { return plane.origin; }
    const ON_Plane& Plane() const { return plane; }
    double Radius(int i) const { return radius[i == 0 ? 0 : 1]; }
    ON_3dPoint PointAt(double t) const;

    // The rational quadratic of 9 control points over 0 to 2 pi with knots at
    // multiples of pi/2 (the circle's form stretched by the radii); returns
    // 2, or 0 for an invalid ellipse.
    int GetNurbForm(ON_NurbsCurve& nurbs_curve) const;
};
