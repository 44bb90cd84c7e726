#pragma once

#include "opennurbs_point.h"

class ON_CLASS ON_BoundingBox {
  public:
    ON_3dPoint m_min;
    ON_3dPoint m_max;

    // An empty box (min greater than max): IsValid() is false until a point is added.
    ON_BoundingBox();
    ON_BoundingBox(const ON_3dPoint& min_pt, const ON_3dPoint& max_pt) : m_min(min_pt), m_max(max_pt) {}

    static const ON_BoundingBox EmptyBoundingBox;

    bool IsValid() const;
    void Destroy() { *this = ON_BoundingBox(); }
    // Grows the box to contain p (bGrowBox false starts over from p).
    bool Set(const ON_3dPoint& p, bool bGrowBox);
};
