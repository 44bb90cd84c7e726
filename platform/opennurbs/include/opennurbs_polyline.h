#pragma once

#include "opennurbs_point.h"

// The points of a polyline in order; a closed polyline repeats its first
// point at the end.
class ON_CLASS ON_Polyline : public ON_3dPointArray {
  public:
    ON_Polyline() = default;
    explicit ON_Polyline(const ON_3dPointArray& points) : ON_3dPointArray(points) {}

    // At least two points and no segment shorter than the tolerance (0:
    // no two consecutive points equal).
    bool IsValid(double tolerance = 0.0) const;
    int PointCount() const { return Count(); }
    int SegmentCount() const { return Count() > 0 ? Count() - 1 : 0; }
    // At least four points, the last within the tolerance of the first
    // (tolerance 0: exactly equal), and some other point farther than the
    // tolerance from both (0: different from both).
    bool IsClosed(double tolerance = 0.0) const;
    double Length() const;
};
