#pragma once

#include "opennurbs_curve.h"
#include "opennurbs_line.h"

// A line segment as a curve; by default its domain runs from 0 to its length
// (0 to 1 for a line of length 0).
class ON_CLASS ON_LineCurve : public ON_Curve {
  public:
    ON_Line m_line;
    ON_Interval m_t{0.0, 1.0};
    int m_dim = 3;

    ON_LineCurve() = default;
    ON_LineCurve(const ON_3dPoint& a, const ON_3dPoint& b);
    explicit ON_LineCurve(const ON_Line& line);
    ON_LineCurve(const ON_Line& line, double t0, double t1);

    bool IsValid(ON_TextLog* text_log = nullptr) const override;
    ON_UUID ClassId() const override;
    int Dimension() const override { return m_dim; }
    bool Transform(const ON_Xform& xform) override;
    ON_BoundingBox BoundingBox() const override;
    ON_Curve* DuplicateCurve() const override { return new ON_LineCurve(*this); }

    ON_Interval Domain() const override { return m_t; }
    bool SetDomain(double t0, double t1) override;
    bool IsClosed() const override { return false; }
    bool Evaluate(double t, int der_count, int v_stride, double* v, int side = 0,
                  int* hint = nullptr) const override;
    int GetNurbForm(ON_NurbsCurve& nurbs_curve, double tolerance = 0.0,
                    const ON_Interval* subdomain = nullptr) const override;
};
