#pragma once

#include "opennurbs_object.h"

class ON_NurbsCurve;

// A parametric curve over its domain.
class ON_CLASS ON_Curve : public ON_Geometry {
  public:
    ON::object_type ObjectType() const override { return ON::curve_object; }
    // A new copy of the curve, owned by the caller.
    virtual ON_Curve* DuplicateCurve() const = 0;

    virtual ON_Interval Domain() const = 0;
    // Changes the domain, keeping the shape; false where not supported.
    virtual bool SetDomain(double t0, double t1);
    // The start and end points coincide (ON_PointsAreCoincident) while the
    // points at a third and two thirds of the domain differ from both.
    virtual bool IsClosed() const;
    virtual bool IsPeriodic() const { return false; }

    // The point (der_count 0) or the point and first derivative (1) at t,
    // each v_stride doubles apart in v. side < 0 takes the limit from below
    // at a knot. Higher derivatives are not provided: false.
    virtual bool Evaluate(double t, int der_count, int v_stride, double* v, int side = 0,
                          int* hint = nullptr) const = 0;
    // ON_3dPoint::UnsetPoint when the curve cannot be evaluated there.
    ON_3dPoint PointAt(double t) const;
    ON_3dPoint PointAtStart() const { return PointAt(Domain()[0]); }
    ON_3dPoint PointAtEnd() const { return PointAt(Domain()[1]); }
    bool Ev1Der(double t, ON_3dPoint& point, ON_3dVector& derivative, int side = 0) const;

    // The NURBS form of the curve over the same domain: 1 when it is exact,
    // 0 when the curve has none here.
    virtual int GetNurbForm(ON_NurbsCurve& nurbs_curve, double tolerance = 0.0,
                            const ON_Interval* subdomain = nullptr) const;
};

// Points a and b of dimension dim coincide: every coordinate agrees within
// ON_ZERO_TOLERANCE or within a relative tolerance of its magnitude. With
// is_rat, the points are homogeneous (weight after the coordinates).
ON_DECL bool ON_PointsAreCoincident(int dim, bool is_rat, const double* pointA, const double* pointB);
