#pragma once

#include "opennurbs_arc.h"
#include "opennurbs_curve.h"

// An arc or a whole circle as a curve; by default its domain runs from 0 to
// its length, mapped linearly onto the arc's angle interval.
class ON_CLASS ON_ArcCurve : public ON_Curve {
  public:
    ON_Arc m_arc;
    ON_Interval m_t;
    int m_dim = 3;

    // The unit circle of the world xy plane.
    ON_ArcCurve();
    explicit ON_ArcCurve(const ON_Arc& arc);
    ON_ArcCurve(const ON_Arc& arc, double t0, double t1);
    explicit ON_ArcCurve(const ON_Circle& circle);
    ON_ArcCurve(const ON_Circle& circle, double t0, double t1);

    bool IsValid(ON_TextLog* text_log = nullptr) const override;
    ON_UUID ClassId() const override;
    int Dimension() const override { return m_dim; }
    // Keeps the arc an arc: rotations, translations and uniform scalings only.
    bool Transform(const ON_Xform& xform) override;
    ON_BoundingBox BoundingBox() const override;
    ON_Curve* DuplicateCurve() const override { return new ON_ArcCurve(*this); }

    ON_Interval Domain() const override { return m_t; }
    bool SetDomain(double t0, double t1) override;
    bool IsClosed() const override { return m_arc.IsCircle(); }
    bool Evaluate(double t, int der_count, int v_stride, double* v, int side = 0,
                  int* hint = nullptr) const override;
    int GetNurbForm(ON_NurbsCurve& nurbs_curve, double tolerance = 0.0,
                    const ON_Interval* subdomain = nullptr) const override;

    bool IsCircle() const { return m_arc.IsCircle(); }
    double Radius() const { return m_arc.radius; }
    double AngleRadians() const { return m_arc.AngleRadians(); }
};
