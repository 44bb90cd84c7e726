// What every curve shares: points, the closed test, the NURBS form.
#include "opennurbs.h"

#include <cmath>

namespace {

// Coordinates this far apart relative to their size still coincide: the
// rounding left by computing the same point two ways.
const double kRelativeTolerance = 2.27373675443232059478759765625e-13; // 2^-42

} // namespace

// With is_rat set, each point carries its weight at index dim and is divided through by it before
// comparing. Each coordinate passes if it is within ON_ZERO_TOLERANCE absolutely or within
// kRelativeTolerance of the sum of magnitudes, so a=1000 and b=1000+1e-10 coincide (bound about
// 4.5e-10).
bool ON_PointsAreCoincident(int dim, bool is_rat, const double* pointA, const double* pointB) {
    if (dim < 1 || !pointA || !pointB) return false;
    double wa = 1.0, wb = 1.0;
    if (is_rat) {
        // A zero weight cannot be divided out, so such points never coincide.
        if (pointA[dim] == 0.0 || pointB[dim] == 0.0) return false;
        wa = 1.0 / pointA[dim];
        wb = 1.0 / pointB[dim];
    }
    for (int i = 0; i < dim; ++i) {
        const double a = wa * pointA[i], b = wb * pointB[i];
        const double d = std::fabs(a - b);
        if (d <= ON_ZERO_TOLERANCE) continue;
        if (d > (std::fabs(a) + std::fabs(b)) * kRelativeTolerance) return false;
    }
    return true;
}

// The base curve refuses every new domain.
bool ON_Curve::SetDomain(double, double) {
    return false;
}

// Closed means the ends meet while the points at one and two thirds differ from both ends, so a
// curve shrunk to one point is not closed. The start is taken from above and the end from below.
// Only dimensions 1 to 3 fit the buffers.
bool ON_Curve::IsClosed() const {
    const int dim = Dimension();
    if (dim < 1 || dim > 3) return false;
    const ON_Interval d = Domain();
    double a[3], b[3], c[3], p[3];
    if (!Evaluate(d.ParameterAt(0.0), 0, dim, a, 1) || !Evaluate(d.ParameterAt(1.0), 0, dim, p, -1))
        return false;
    if (!ON_PointsAreCoincident(dim, false, a, p)) return false;
    if (!Evaluate(d.ParameterAt(1.0 / 3.0), 0, dim, b) || !Evaluate(d.ParameterAt(2.0 / 3.0), 0, dim, c))
        return false;
    return !ON_PointsAreCoincident(dim, false, a, b) && !ON_PointsAreCoincident(dim, false, a, c) &&
           !ON_PointsAreCoincident(dim, false, p, b) && !ON_PointsAreCoincident(dim, false, p, c);
}

// For dimensions under 3 the unused coordinates stay zero, and a failed evaluation gives
// ON_3dPoint::UnsetPoint.
ON_3dPoint ON_Curve::PointAt(double t) const {
    double v[3] = {0.0, 0.0, 0.0};
    const int dim = Dimension();
    if (dim < 1 || dim > 3 || !Evaluate(t, 0, dim, v)) return ON_3dPoint::UnsetPoint;
    return ON_3dPoint(v[0], v[1], v[2]);
}

bool ON_Curve::Ev1Der(double t, ON_3dPoint& point, ON_3dVector& derivative, int side) const {
    const int dim = Dimension();
    double v[6] = {0.0, 0.0, 0.0, 0.0, 0.0, 0.0};
    // A stride of 3 puts the derivative at v[3] to v[5] whatever the dimension, with unused slots
    // left zero.
    if (dim < 1 || dim > 3 || !Evaluate(t, 1, 3, v, side)) return false;
    point = ON_3dPoint(v[0], v[1], v[2]);
    derivative = ON_3dVector(v[3], v[4], v[5]);
    return true;
}

// 0 means the curve gives no NURBS form.
int ON_Curve::GetNurbForm(ON_NurbsCurve&, double, const ON_Interval*) const {
    return 0;
}
