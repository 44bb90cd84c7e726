#pragma once

#include <vector>

#include "opennurbs_curve.h"

// A NURBS curve as openNURBS keeps it: cv_count control points of dimension
// m_dim (homogeneous, weight last, when rational) and order + cv_count - 2
// knots, without the two superfluous end knots of the textbook form. The
// domain runs from knot order - 2 to knot cv_count - 1.
class ON_CLASS ON_NurbsCurve : public ON_Curve {
  public:
    ON_NurbsCurve() = default;
    ON_NurbsCurve(int dimension, bool bIsRational, int order, int cv_count);

    // Room for the control points and knots, all zero (weights 1).
    bool Create(int dimension, bool bIsRational, int order, int cv_count);
    // A non-rational curve on the points with the clamped uniform knots
    // 0, ..., 0, d, 2d, ..., each end knot order - 1 times (d = knot_delta).
    // False, and the curve left as it was, unless 2 <= order <= point_count.
    bool CreateClampedUniformNurbs(int dimension, int order, int point_count, const ON_3dPoint* point,
                                   double knot_delta = 1.0);
    void Destroy();

    bool IsValid(ON_TextLog* text_log = nullptr) const override;
    ON_UUID ClassId() const override;
    int Dimension() const override { return m_dim; }
    // Maps the homogeneous control points.
    bool Transform(const ON_Xform& xform) override;
    // The box of the control points, which holds the curve.
    ON_BoundingBox BoundingBox() const override;
    ON_Curve* DuplicateCurve() const override { return new ON_NurbsCurve(*this); }

    ON_Interval Domain() const override;
    bool SetDomain(double t0, double t1) override;
    // At least four control points, and periodic or closed as ON_Curve tells it.
    bool IsClosed() const override;
    // A periodic knot vector (order above 2, at least order + 2 control
    // points, the first 2 (order - 2) knot steps repeated at the end) whose
    // last order - 1 control points repeat the first ones.
    bool IsPeriodic() const override;
    bool Evaluate(double t, int der_count, int v_stride, double* v, int side = 0,
                  int* hint = nullptr) const override;
    int GetNurbForm(ON_NurbsCurve& nurbs_curve, double tolerance = 0.0,
                    const ON_Interval* subdomain = nullptr) const override;

    bool IsRational() const { return m_is_rat; }
    int CVSize() const { return m_dim + (m_is_rat ? 1 : 0); }
    int Order() const { return m_order; }
    int Degree() const { return m_order > 1 ? m_order - 1 : 0; }
    int CVCount() const { return m_cv_count; }
    int KnotCount() const { return m_order > 1 && m_cv_count >= m_order ? m_order + m_cv_count - 2 : 0; }

    // CVSize() doubles of control point i, or null out of range.
    double* CV(int i);
    const double* CV(int i) const;
    // The Euclidean location (divided by the weight) or the homogeneous point.
    bool GetCV(int i, ON_3dPoint& point) const;
    bool GetCV(int i, ON_4dPoint& point) const;
    // The Euclidean location; a rational curve keeps the point's weight.
    bool SetCV(int i, const ON_3dPoint& point);
    // The homogeneous point; a non-rational curve takes x/w, y/w, z/w.
    bool SetCV(int i, const ON_4dPoint& point);
    // 1 for a non-rational curve.
    double Weight(int i) const;
    // Keeps the Euclidean location; a non-rational curve becomes rational
    // unless the weight is 1.
    bool SetWeight(int i, double weight);
    bool MakeRational();
    // Only when every weight is 1.
    bool MakeNonRational();

    double Knot(int i) const;
    bool SetKnot(int i, double knot_value);
    const double* Knots() const { return m_knot.empty() ? nullptr : m_knot.data(); }

  private:
    int m_dim = 0;
    bool m_is_rat = false;
    int m_order = 0;
    int m_cv_count = 0;
    std::vector<double> m_knot;
    std::vector<double> m_cv;
};

// The values, and when dN is given the first derivatives, of the order
// basis functions that are not zero on the knot span [knot[span],
// knot[span + 1]) of an openNURBS knot vector (order - 2 <= span), at t.
// Control point span - order + 2 + r is weighted by N[r].
ON_DECL void ON_EvaluateNurbsBasis(int order, const double* knot, int span, double t, double* N, double* dN);
// Fills the order + cv_count - 2 knots of a clamped uniform knot vector:
// order - 1 zeros, then delta, 2 delta, ..., the last value order - 1 times.
ON_DECL bool ON_MakeClampedUniformKnotVector(int order, int cv_count, double* knot, double delta = 1.0);
// The span [knot[span], knot[span + 1]) of a non-empty knot interval that
// holds t, clamped to the domain; with side < 0 a t on a knot takes the span
// below it.
ON_DECL int ON_NurbsSpanIndex(int order, int cv_count, const double* knot, double t, int side);
