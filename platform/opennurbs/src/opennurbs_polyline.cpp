// Polylines.
#include "opennurbs.h"

bool ON_Polyline::IsValid(double tolerance) const {
    const int count = Count();
    if (count < 2) return false;
    for (int i = 1; i < count; ++i) {
        const ON_3dPoint& a = (*this)[i - 1];
        const ON_3dPoint& b = (*this)[i];
        if (!a.IsValid() || !b.IsValid()) return false;
        // Consecutive points within tolerance, or equal when tolerance is not positive, make the
        // polyline invalid, as do fewer than 2 points.
        if (tolerance > 0.0 ? a.DistanceTo(b) <= tolerance : a == b) return false;
    }
    return true;
}

bool ON_Polyline::IsClosed(double tolerance) const {
    const int last = Count() - 1;
    // Needs at least four points, with the first and last the same within tolerance.
    if (last < 3) return false;
    const ON_3dPoint& first = (*this)[0];
    const ON_3dPoint& end = (*this)[last];
    auto same = [tolerance](const ON_3dPoint& a, const ON_3dPoint& b) {
        return tolerance > 0.0 ? a.DistanceTo(b) <= tolerance : a == b;
    };
    if (!same(first, end)) return false;
    // Something must lie off the ends, or the polyline is a point gone round.
    for (int i = 1; i < last; ++i)
        if (!same((*this)[i], first) && !same((*this)[i], end)) return true;
    return false;
}

double ON_Polyline::Length() const {
    // Sum of the segment lengths; 0 for fewer than two points.
    double length = 0.0;
    for (int i = 1; i < Count(); ++i)
        length += (*this)[i - 1].DistanceTo((*this)[i]);
    return length;
}
