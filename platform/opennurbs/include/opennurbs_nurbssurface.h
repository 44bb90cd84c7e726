#pragma once

#include <vector>

#include "opennurbs_object.h"

// A parametric surface over its two domains.
class ON_CLASS ON_Surface : public ON_Geometry {
  public:
    ON::object_type ObjectType() const override { return ON::surface_object; }
    virtual ON_Interval Domain(int dir) const = 0;
    virtual bool EvPoint(double s, double t, ON_3dPoint& point) const = 0;
    // ON_3dPoint::UnsetPoint when the surface cannot be evaluated there.
    ON_3dPoint PointAt(double s, double t) const;
};

// A tensor-product NURBS surface: control point (i, j) for i < cv_count[0]
// and j < cv_count[1], knots per direction as ON_NurbsCurve keeps them.
class ON_CLASS ON_NurbsSurface : public ON_Surface {
  public:
    ON_NurbsSurface() = default;
    ON_NurbsSurface(int dimension, bool bIsRational, int order0, int order1, int cv_count0, int cv_count1);
    bool Create(int dimension, bool bIsRational, int order0, int order1, int cv_count0, int cv_count1);
    void Destroy();

    bool IsValid(ON_TextLog* text_log = nullptr) const override;
    ON_UUID ClassId() const override;
    int Dimension() const override { return m_dim; }
    bool Transform(const ON_Xform& xform) override;
    ON_BoundingBox BoundingBox() const override;
    ON_Interval Domain(int dir) const override;
    bool EvPoint(double s, double t, ON_3dPoint& point) const override;

    bool IsRational() const { return m_is_rat; }
    int CVSize() const { return m_dim + (m_is_rat ? 1 : 0); }
    int Order(int dir) const { return m_order[dir ? 1 : 0]; }
    int Degree(int dir) const { return Order(dir) > 1 ? Order(dir) - 1 : 0; }
    int CVCount(int dir) const { return m_cv_count[dir ? 1 : 0]; }
    int KnotCount(int dir) const;

    double* CV(int i, int j);
    const double* CV(int i, int j) const;
    bool GetCV(int i, int j, ON_3dPoint& point) const;
    bool SetCV(int i, int j, const ON_3dPoint& point);
    double Weight(int i, int j) const;
    double Knot(int dir, int i) const;
    bool SetKnot(int dir, int i, double knot_value);
    // The clamped uniform knots of ON_NurbsCurve::CreateClampedUniformNurbs.
    bool MakeClampedUniformKnotVector(int dir, double delta = 1.0);

  private:
    int m_dim = 0;
    bool m_is_rat = false;
    int m_order[2] = {0, 0};
    int m_cv_count[2] = {0, 0};
    std::vector<double> m_knot[2];
    std::vector<double> m_cv;
};
