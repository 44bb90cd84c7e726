#pragma once

#include "opennurbs_curve.h"
#include "opennurbs_polyline.h"

// A polyline as a curve: point i lies at parameter m_t[i] (by default i).
class ON_CLASS ON_PolylineCurve : public ON_Curve {
  public:
    ON_Polyline m_pline;
    ON_SimpleArray<double> m_t;
    int m_dim = 3;

    ON_PolylineCurve() = default;
    explicit ON_PolylineCurve(const ON_3dPointArray& points);

    bool IsValid(ON_TextLog* text_log = nullptr) const override;
    ON_UUID ClassId() const override;
    int Dimension() const override { return m_dim; }
    bool Transform(const ON_Xform& xform) override;
    ON_BoundingBox BoundingBox() const override;
    ON_Curve* DuplicateCurve() const override { return new ON_PolylineCurve(*this); }

    // Unset for a polyline of fewer than two points.
    ON_Interval Domain() const override;
    bool SetDomain(double t0, double t1) override;
    // The polyline's IsClosed with tolerance 0.
    bool IsClosed() const override { return m_pline.IsClosed(0.0); }
    bool Evaluate(double t, int der_count, int v_stride, double* v, int side = 0,
                  int* hint = nullptr) const override;
    int GetNurbForm(ON_NurbsCurve& nurbs_curve, double tolerance = 0.0,
                    const ON_Interval* subdomain = nullptr) const override;

    int PointCount() const { return m_pline.PointCount(); }
    ON_3dPoint Point(int i) const { return m_pline[i]; }
};
