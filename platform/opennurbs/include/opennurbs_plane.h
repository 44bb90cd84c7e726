#pragma once

#include "opennurbs_point.h"

// A plane with a right-handed orthonormal frame.
class ON_CLASS ON_Plane {
  public:
    ON_3dPoint origin;
    ON_3dVector xaxis;
    ON_3dVector yaxis;
    ON_3dVector zaxis;

    // The world xy plane.
    ON_Plane();
    ON_Plane(const ON_3dPoint& origin, const ON_3dVector& normal);
    ON_Plane(const ON_3dPoint& origin, const ON_3dVector& x_dir, const ON_3dVector& y_dir);

    static const ON_Plane World_xy;

    // The normal made unit is the z axis; the x axis is the unit vector
    // ON_3dVector::PerpendicularTo picks for it, and y = z x x. False (and
    // an invalid plane) for a zero normal.
    bool CreateFromNormal(const ON_3dPoint& origin, const ON_3dVector& normal);
    // x is x_dir made unit, y the part of y_dir perpendicular to x made unit,
    // z = x cross y. False when the directions are zero or parallel.
    bool CreateFromFrame(const ON_3dPoint& origin, const ON_3dVector& x_dir, const ON_3dVector& y_dir);

    // A valid origin and a right-handed orthonormal frame.
    bool IsValid() const;
    const ON_3dPoint& Origin() const { return origin; }
    const ON_3dVector& Xaxis() const { return xaxis; }
    const ON_3dVector& Yaxis() const { return yaxis; }
    const ON_3dVector& Zaxis() const { return zaxis; }
    const ON_3dVector& Normal() const { return zaxis; }
    void SetOrigin(const ON_3dPoint& p) { origin = p; }

    // origin + s xaxis + t yaxis.
    ON_3dPoint PointAt(double s, double t) const;
    // The plane coordinates of the point's projection.
    bool ClosestPointTo(const ON_3dPoint& point, double* s, double* t) const;
    // Signed distance along the z axis.
    double DistanceTo(const ON_3dPoint& point) const;
};
