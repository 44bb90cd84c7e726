#pragma once

#include <vector>

#include "opennurbs_curve.h"

// Curves joined end to end. The composite owns its segments; segment i
// covers m_t[i] to m_t[i + 1] of the composite's domain.
class ON_CLASS ON_PolyCurve : public ON_Curve {
  public:
    ON_PolyCurve() = default;
    ON_PolyCurve(const ON_PolyCurve& src);
    ON_PolyCurve& operator=(const ON_PolyCurve& src);
    ~ON_PolyCurve() override;

    bool IsValid(ON_TextLog* text_log = nullptr) const override;
    ON_UUID ClassId() const override;
    int Dimension() const override;
    bool Transform(const ON_Xform& xform) override;
    ON_BoundingBox BoundingBox() const override;
    ON_Curve* DuplicateCurve() const override { return new ON_PolyCurve(*this); }

    ON_Interval Domain() const override;
    bool Evaluate(double t, int der_count, int v_stride, double* v, int side = 0,
                  int* hint = nullptr) const override;

    // Takes ownership of the curve and appends it; its part of the domain is
    // as long as its own domain. False (the curve still the caller's) for a
    // null or invalid curve.
    bool Append(ON_Curve* curve);
    int Count() const { return static_cast<int>(m_segment.size()); }
    ON_Curve* SegmentCurve(int i) const;
    ON_Interval SegmentDomain(int i) const;
    // The segment whose part of the domain holds t (the last one at the end).
    int SegmentIndex(double t) const;
    const ON_SimpleArray<double>& SegmentParameters() const { return m_t; }

  private:
    std::vector<ON_Curve*> m_segment;
    ON_SimpleArray<double> m_t;
};
