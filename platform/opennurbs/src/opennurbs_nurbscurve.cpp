// NURBS curves: knots and control points as openNURBS keeps them, and their
// evaluation by the B-spline basis.
#include "opennurbs.h"

#include <algorithm>
#include <cmath>

// {4ED7D4DD-E947-11d3-BFE5-0010830122F0}: openNURBS's class id of ON_NurbsCurve.
ON_UUID ON_NurbsCurve::ClassId() const {
    return ON_UUID{0x4ED7D4DDu, 0xE947u, 0x11d3u, {0xBF, 0xE5, 0x00, 0x10, 0x83, 0x01, 0x22, 0xF0}};
}

// Fills N with the order basis functions that are nonzero at t on span, entry r belonging to CV
// span - order + 2 + r, and fills dN with their derivatives when dN is not null. Example: order 2,
// knots 0, 1, 2, span 0, t = 0.5 gives N = {0.5, 0.5} and dN = {-1, 1}.
void ON_EvaluateNurbsBasis(int order, const double* knot, int span, double t, double* N, double* dN) {
    // The triangular recurrence of Cox and de Boor, the textbook knot vector
    // U being openNURBS's shifted by one (U[i] = knot[i - 1]). One step
    // before the end it holds the basis of one degree less, from which the
    // derivatives follow.
    const int p = order - 1;
    double left[32], right[32], lower[32];
    N[0] = 1.0;
    for (int j = 1; j <= p; ++j) {
        // Taken at the start of the last pass, while N still holds the degree p - 1 values that
        // the derivatives need.
        if (j == p && dN)
            for (int r = 0; r < p; ++r)
                lower[r] = N[r];
        left[j] = t - knot[span + 1 - j];
        right[j] = knot[span + j] - t;
        double saved = 0.0;
        for (int r = 0; r < j; ++r) {
            const double denominator = right[r + 1] + left[j - r];
            // Repeated knots give a zero denominator; that term counts as zero instead of being
            // divided.
            const double temp = denominator != 0.0 ? N[r] / denominator : 0.0;
            N[r] = saved + right[r + 1] * temp;
            saved = left[j - r] * temp;
        }
        N[j] = saved;
    }
    if (!dN) return;
    if (p == 0) {
        dN[0] = 0.0;
        return;
    }
    // Each derivative comes from the two degree p - 1 functions it is built from, divided by their
    // knot widths; a zero width drops that term, and r = 0 and r = p have only one term.
    for (int r = 0; r <= p; ++r) {
        double d = 0.0;
        if (r > 0) {
            const double width = knot[span + r] - knot[span - p + r];
            if (width != 0.0) d += lower[r - 1] / width;
        }
        if (r < p) {
            const double width = knot[span + r + 1] - knot[span + r + 1 - p];
            if (width != 0.0) d -= lower[r] / width;
        }
        dN[r] = p * d;
    }
}

// Knot i is clamp(i - (order - 2), 0, cv_count - order + 1) * delta, which gives order - 1 equal
// knots at each end; order 3, cv_count 4, delta 1 gives 0, 0, 1, 2, 2. Bad arguments, a NaN delta
// among them, fail before anything is written.
bool ON_MakeClampedUniformKnotVector(int order, int cv_count, double* knot, double delta) {
    if (order < 2 || cv_count < order || !knot || !(delta > 0.0)) return false;
    for (int i = 0; i < order + cv_count - 2; ++i)
        knot[i] = std::min(std::max(i - (order - 2), 0), cv_count - order + 1) * delta;
    return true;
}

// Returns span with t in [knot[span], knot[span + 1]], kept within order - 2 .. cv_count - 2 so
// that the order CVs from span - order + 2 exist. At an interior knot, side < 0 takes the span on
// its left and any other side the right: knots 0, 0, 1, 2, 2, order 3, t = 1 gives 1 or 2. A t
// outside the domain gets the end span.
int ON_NurbsSpanIndex(int order, int cv_count, const double* knot, double t, int side) {
    const int lo = order - 2, hi = cv_count - 2;
    const double* first = knot + lo;
    const double* last = knot + hi + 1;
    const double* at = side < 0 ? std::lower_bound(first, last, t) : std::upper_bound(first, last, t);
    int span = static_cast<int>(at - knot) - 1;
    span = std::max(lo, std::min(hi, span));
    // Steps off zero-length spans; the second loop runs only when the first stopped at hi on such
    // a span.
    while (span < hi && knot[span] == knot[span + 1])
        ++span;
    while (span > lo && knot[span] == knot[span + 1])
        --span;
    return span;
}

// Create's result is ignored; rejected arguments leave the members as they were initialized.
ON_NurbsCurve::ON_NurbsCurve(int dimension, bool bIsRational, int order, int cv_count) {
    Create(dimension, bIsRational, order, cv_count);
}

bool ON_NurbsCurve::Create(int dimension, bool bIsRational, int order, int cv_count) {
    // The basis is worked out in fixed scratch arrays: orders up to 32.
    if (dimension < 1 || order < 2 || order > 32 || cv_count < order) return false;
    m_dim = dimension;
    m_is_rat = bIsRational;
    m_order = order;
    m_cv_count = cv_count;
    // There are order + cv_count - 2 knots, one fewer at each end than the textbook vector; they
    // stay all zero until set, and IsValid rejects that.
    m_knot.assign(static_cast<size_t>(order + cv_count - 2), 0.0);
    m_cv.assign(static_cast<size_t>(cv_count * CVSize()), 0.0);
    // The weight sits at index m_dim; a weight of 1 makes the curve match a non-rational one.
    if (m_is_rat)
        for (int i = 0; i < cv_count; ++i)
            CV(i)[m_dim] = 1.0;
    return true;
}

bool ON_NurbsCurve::CreateClampedUniformNurbs(int dimension, int order, int point_count,
                                              const ON_3dPoint* point, double knot_delta) {
    if (!point || !(knot_delta > 0.0) || dimension < 1 || dimension > 3 || order < 2 || point_count < order)
        return false;
    if (!Create(dimension, false, order, point_count)) return false;
    for (int i = 0; i < point_count; ++i)
        for (int k = 0; k < dimension; ++k)
            CV(i)[k] = point[i][k];
    return ON_MakeClampedUniformKnotVector(order, point_count, m_knot.data(), knot_delta);
}

void ON_NurbsCurve::Destroy() {
    *this = ON_NurbsCurve();
}

// Ignores the log. Requires exactly KnotCount() knots, all valid and non-decreasing, and valid CV
// values with nonzero weights.
bool ON_NurbsCurve::IsValid(ON_TextLog*) const {
    if (m_dim < 1 || m_order < 2 || m_cv_count < m_order) return false;
    const int knot_count = KnotCount();
    if (static_cast<int>(m_knot.size()) != knot_count) return false;
    for (int i = 0; i < knot_count; ++i) {
        if (!ON_IsValid(m_knot[i])) return false;
        if (i > 0 && m_knot[i - 1] > m_knot[i]) return false;
    }
    // No knot more than order - 1 times, so that no span group is empty.
    for (int i = 0; i + m_order - 1 < knot_count; ++i)
        if (!(m_knot[i] < m_knot[i + m_order - 1])) return false;
    for (int i = 0; i < m_cv_count; ++i) {
        const double* cv = CV(i);
        for (int k = 0; k < CVSize(); ++k)
            if (!ON_IsValid(cv[k])) return false;
        if (m_is_rat && cv[m_dim] == 0.0) return false;
    }
    return true;
}

bool ON_NurbsCurve::Transform(const ON_Xform& xform) {
    if (m_dim != 3) return false;
    const bool affine = xform[3][0] == 0.0 && xform[3][1] == 0.0 && xform[3][2] == 0.0 && xform[3][3] == 1.0;
    // A perspective map needs weights to stay exact.
    if (!affine && !m_is_rat) MakeRational();
    // Rational CVs are mapped as homogeneous 4-vectors without a divide; non-rational ones are
    // divided by the mapped w.
    return ON_TransformPointList(m_dim, m_is_rat, m_cv_count, CVSize(), m_cv.data(), xform);
}

// Box of the Euclidean CV positions; GetCV fails on zero weights, so those CVs are skipped.
ON_BoundingBox ON_NurbsCurve::BoundingBox() const {
    ON_BoundingBox box;
    ON_3dPoint p;
    for (int i = 0; i < m_cv_count; ++i)
        if (GetCV(i, p)) box.Set(p, true);
    return box;
}

ON_Interval ON_NurbsCurve::Domain() const {
    if (KnotCount() == 0) return ON_Interval();
    // Uses knots order - 2 and cv_count - 1, which gives [0, 2] for knots 0, 0, 1, 2, 2 with order
    // 3.
    return ON_Interval(m_knot[m_order - 2], m_knot[m_cv_count - 1]);
}

bool ON_NurbsCurve::SetDomain(double t0, double t1) {
    const ON_Interval d = Domain();
    if (!(t0 < t1) || !d.IsIncreasing()) return false;
    // Domain [0, 2] mapped to [10, 14] gives scale 2, so knot 1 becomes 12.
    const double scale = (t1 - t0) / d.Length();
    for (double& k : m_knot)
        k = t0 + (k - d[0]) * scale;
    // The ends exact, whatever the rounding of the scaling.
    m_knot[m_order - 2] = t0;
    m_knot[m_cv_count - 1] = t1;
    return true;
}

bool ON_NurbsCurve::IsClosed() const {
    if (m_dim < 1 || m_cv_count < 4) return false;
    return IsPeriodic() || ON_Curve::IsClosed();
}

bool ON_NurbsCurve::IsPeriodic() const {
    // Degree 1 curves are never periodic, by the toolkit's convention.
    if (m_order < 3 || m_cv_count < m_order + 2 || KnotCount() == 0) return false;
    // Compares the first 2 * (order - 2) knot intervals with those starting at knot cv_count -
    // order + 1, and the first order - 1 CVs with the last ones; order 3 with 5 CVs pairs CV 0
    // with 3 and CV 1 with 4.
    const double* k0 = m_knot.data();
    const double* k1 = k0 + (m_cv_count - m_order + 1);
    const double tol = Domain().Length() * 1.490116119385000000e-8; // ON_SQRT_EPSILON
    for (int i = 0; i < 2 * (m_order - 2); ++i)
        if (std::fabs((k0[i + 1] - k0[i]) - (k1[i + 1] - k1[i])) > tol) return false;
    for (int i = 0; i < m_order - 1; ++i)
        if (!ON_PointsAreCoincident(m_dim, m_is_rat, CV(i), CV(m_cv_count - m_order + 1 + i))) return false;
    return true;
}

// Supports der_count 0 or 1; the last argument is ignored. side picks the span at a knot, where
// the derivative from the left can differ from the one from the right.
bool ON_NurbsCurve::Evaluate(double t, int der_count, int v_stride, double* v, int side, int*) const {
    if (der_count < 0 || der_count > 1 || !v || v_stride < m_dim || KnotCount() == 0) return false;
    if (!ON_IsValid(t)) return false;
    const int span = ON_NurbsSpanIndex(m_order, m_cv_count, m_knot.data(), t, side);
    double N[32], dN[32];
    ON_EvaluateNurbsBasis(m_order, m_knot.data(), span, t, N, der_count > 0 ? dN : nullptr);
    const int first = span - m_order + 2;
    const int size = CVSize();
    double point[4] = {0.0, 0.0, 0.0, 0.0}, derivative[4] = {0.0, 0.0, 0.0, 0.0};
    for (int r = 0; r < m_order; ++r) {
        const double* cv = CV(first + r);
        for (int k = 0; k < size; ++k) {
            point[k] += N[r] * cv[k];
            if (der_count > 0) derivative[k] += dN[r] * cv[k];
        }
    }
    if (m_is_rat) {
        // The quotient rule on the homogeneous curve.
        const double w = point[m_dim], dw = derivative[m_dim];
        if (w == 0.0) return false;
        for (int k = 0; k < m_dim; ++k) {
            point[k] /= w;
            // point[k] is already divided by w here, so this is (A' - w' C) / w; the two lines
            // must stay in this order.
            derivative[k] = (derivative[k] - dw * point[k]) / w;
        }
    }
    for (int k = 0; k < m_dim; ++k) {
        v[k] = point[k];
        // With der_count 1, v needs room for v_stride + m_dim doubles.
        if (der_count > 0) v[v_stride + k] = derivative[k];
    }
    return true;
}

// Returns 1 with a copy of this curve, or 0 for a subdomain that differs from the domain at either
// end; the tolerance is not used.
int ON_NurbsCurve::GetNurbForm(ON_NurbsCurve& nurbs_curve, double, const ON_Interval* subdomain) const {
    const ON_Interval d = Domain();
    if (subdomain && (subdomain->m_t[0] != d[0] || subdomain->m_t[1] != d[1])) return 0;
    if (&nurbs_curve != this) nurbs_curve = *this;
    return 1;
}

double* ON_NurbsCurve::CV(int i) {
    // CVs are packed CVSize() doubles apart; an out-of-range i gives nullptr, which the accessors
    // check.
    return i >= 0 && i < m_cv_count ? m_cv.data() + static_cast<size_t>(i) * CVSize() : nullptr;
}

const double* ON_NurbsCurve::CV(int i) const {
    return i >= 0 && i < m_cv_count ? m_cv.data() + static_cast<size_t>(i) * CVSize() : nullptr;
}

bool ON_NurbsCurve::GetCV(int i, ON_3dPoint& point) const {
    const double* cv = CV(i);
    if (!cv) return false;
    const double w = m_is_rat ? cv[m_dim] : 1.0;
    if (w == 0.0) return false;
    point = ON_3dPoint(cv[0] / w, m_dim > 1 ? cv[1] / w : 0.0, m_dim > 2 ? cv[2] / w : 0.0);
    return true;
}

bool ON_NurbsCurve::GetCV(int i, ON_4dPoint& point) const {
    const double* cv = CV(i);
    if (!cv) return false;
    point = ON_4dPoint(cv[0], m_dim > 1 ? cv[1] : 0.0, m_dim > 2 ? cv[2] : 0.0, m_is_rat ? cv[m_dim] : 1.0);
    return true;
}

bool ON_NurbsCurve::SetCV(int i, const ON_3dPoint& point) {
    double* cv = CV(i);
    if (!cv) return false;
    // Keeps the current weight and stores point times that weight, so the Euclidean position
    // becomes point.
    const double w = m_is_rat ? cv[m_dim] : 1.0;
    for (int k = 0; k < m_dim; ++k)
        cv[k] = (k < 3 ? point[k] : 0.0) * w;
    return true;
}

bool ON_NurbsCurve::SetCV(int i, const ON_4dPoint& point) {
    double* cv = CV(i);
    // A rational curve stores the homogeneous point as given; a non-rational one stores point / w.
    if (!cv || point.w == 0.0) return false;
    const double h[3] = {point.x, point.y, point.z};
    if (m_is_rat) {
        for (int k = 0; k < m_dim; ++k)
            cv[k] = k < 3 ? h[k] : 0.0;
        cv[m_dim] = point.w;
    } else {
        for (int k = 0; k < m_dim; ++k)
            cv[k] = k < 3 ? h[k] / point.w : 0.0;
    }
    return true;
}

double ON_NurbsCurve::Weight(int i) const {
    const double* cv = CV(i);
    return cv && m_is_rat ? cv[m_dim] : 1.0;
}

bool ON_NurbsCurve::SetWeight(int i, double weight) {
    if (!CV(i) || weight == 0.0 || !ON_IsValid(weight)) return false;
    if (!m_is_rat) {
        if (weight == 1.0) return true;
        MakeRational();
    }
    double* cv = CV(i);
    // Scaling the whole homogeneous CV keeps its position: (2, 4, 1) set to weight 2 becomes (4,
    // 8, 2), still at (2, 4).
    const double scale = weight / cv[m_dim];
    for (int k = 0; k <= m_dim; ++k)
        cv[k] *= scale;
    return true;
}

bool ON_NurbsCurve::MakeRational() {
    if (m_is_rat) return true;
    if (m_cv_count == 0) return false;
    // Copies through CV(i) while m_cv and m_is_rat still describe the old curve, then swaps both
    // in together, with every weight set to 1.
    std::vector<double> cv(static_cast<size_t>(m_cv_count * (m_dim + 1)));
    for (int i = 0; i < m_cv_count; ++i) {
        std::copy(CV(i), CV(i) + m_dim, cv.begin() + static_cast<ptrdiff_t>(i) * (m_dim + 1));
        cv[static_cast<size_t>(i) * (m_dim + 1) + m_dim] = 1.0;
    }
    m_cv.swap(cv);
    m_is_rat = true;
    return true;
}

bool ON_NurbsCurve::MakeNonRational() {
    if (!m_is_rat) return true;
    // Fails, changing nothing, unless every weight is exactly 1.
    for (int i = 0; i < m_cv_count; ++i)
        if (CV(i)[m_dim] != 1.0) return false;
    std::vector<double> cv(static_cast<size_t>(m_cv_count * m_dim));
    for (int i = 0; i < m_cv_count; ++i)
        std::copy(CV(i), CV(i) + m_dim, cv.begin() + static_cast<ptrdiff_t>(i) * m_dim);
    m_cv.swap(cv);
    m_is_rat = false;
    return true;
}

double ON_NurbsCurve::Knot(int i) const {
    return i >= 0 && i < KnotCount() ? m_knot[i] : ON_UNSET_VALUE;
}

bool ON_NurbsCurve::SetKnot(int i, double knot_value) {
    if (i < 0 || i >= KnotCount()) return false;
    m_knot[i] = knot_value;
    return true;
}
