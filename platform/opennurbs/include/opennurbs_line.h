#pragma once

#include "opennurbs_point.h"

// A line segment from `from` to `to`.
class ON_CLASS ON_Line {
  public:
    ON_3dPoint from;
    ON_3dPoint to;

    ON_Line() = default;
    ON_Line(const ON_3dPoint& from_pt, const ON_3dPoint& to_pt) : from(from_pt), to(to_pt) {}
    bool Create(const ON_3dPoint& from_pt, const ON_3dPoint& to_pt);

    ON_3dPoint& operator[](int i) { return i == 0 ? from : to; }
    const ON_3dPoint& operator[](int i) const { return i == 0 ? from : to; }

    // Both points valid and distinct.
    bool IsValid() const;
    double Length() const { return from.DistanceTo(to); }
    ON_3dVector Direction() const { return to - from; }
    // The unit direction; the zero vector for a line of length 0.
    ON_3dVector Tangent() const;
    // (1 - t) from + t to.
    ON_3dPoint PointAt(double t) const;
};
