// NURBS surfaces: a tensor product of two openNURBS knot vectors.
#include "opennurbs.h"

#include <algorithm>

// Returns ON_3dPoint::UnsetPoint when EvPoint fails, so callers test the returned point.
ON_3dPoint ON_Surface::PointAt(double s, double t) const {
    ON_3dPoint point;
    return EvPoint(s, t, point) ? point : ON_3dPoint::UnsetPoint;
}

// {4ED7D4DE-E947-11d3-BFE5-0010830122F0}: openNURBS's class id of ON_NurbsSurface.
ON_UUID ON_NurbsSurface::ClassId() const {
    return ON_UUID{0x4ED7D4DEu, 0xE947u, 0x11d3u, {0xBF, 0xE5, 0x00, 0x10, 0x83, 0x01, 0x22, 0xF0}};
}

ON_NurbsSurface::ON_NurbsSurface(int dimension, bool bIsRational, int order0, int order1, int cv_count0,
                                 int cv_count1) {
    Create(dimension, bIsRational, order0, order1, cv_count0, cv_count1);
}

bool ON_NurbsSurface::Create(int dimension, bool bIsRational, int order0, int order1, int cv_count0,
                             int cv_count1) {
    // Each direction has the same limits as a curve: order 2 to 32 and at least order CVs.
    if (dimension < 1 || order0 < 2 || order1 < 2 || order0 > 32 || order1 > 32 || cv_count0 < order0 ||
        cv_count1 < order1)
        return false;
    m_dim = dimension;
    m_is_rat = bIsRational;
    m_order[0] = order0;
    m_order[1] = order1;
    m_cv_count[0] = cv_count0;
    m_cv_count[1] = cv_count1;
    for (int dir = 0; dir < 2; ++dir)
        m_knot[dir].assign(static_cast<size_t>(KnotCount(dir)), 0.0);
    // Holds cv_count0 * cv_count1 CVs of CVSize() doubles each; weights start at 1 when the
    // surface is rational.
    m_cv.assign(static_cast<size_t>(cv_count0) * cv_count1 * CVSize(), 0.0);
    if (m_is_rat)
        for (int i = 0; i < cv_count0; ++i)
            for (int j = 0; j < cv_count1; ++j)
                CV(i, j)[m_dim] = 1.0;
    return true;
}

void ON_NurbsSurface::Destroy() {
    *this = ON_NurbsSurface();
}

// dir counts as 0 for zero and as 1 for any other value; counts not yet set give 0 knots.
int ON_NurbsSurface::KnotCount(int dir) const {
    const int d = dir ? 1 : 0;
    return m_order[d] > 1 && m_cv_count[d] >= m_order[d] ? m_order[d] + m_cv_count[d] - 2 : 0;
}

bool ON_NurbsSurface::IsValid(ON_TextLog*) const {
    if (m_dim < 1) return false;
    for (int dir = 0; dir < 2; ++dir) {
        const int count = KnotCount(dir);
        if (count == 0 || static_cast<int>(m_knot[dir].size()) != count) return false;
        const std::vector<double>& k = m_knot[dir];
        for (int i = 1; i < count; ++i)
            if (!(k[i - 1] <= k[i])) return false;
        for (int i = 0; i + m_order[dir] - 1 < count; ++i)
            if (!(k[i] < k[i + m_order[dir] - 1])) return false;
    }
    for (const double c : m_cv)
        if (!ON_IsValid(c)) return false;
    return true;
}

bool ON_NurbsSurface::Transform(const ON_Xform& xform) {
    if (m_dim != 3) return false;
    const bool affine = xform[3][0] == 0.0 && xform[3][1] == 0.0 && xform[3][2] == 0.0 && xform[3][3] == 1.0;
    // A perspective map of a non-rational surface would need weights it has not got.
    if (!affine && !m_is_rat) return false;
    // Unlike ON_NurbsCurve::Transform, a non-rational surface is not made rational, so a
    // perspective map fails instead.
    return ON_TransformPointList(m_dim, m_is_rat, m_cv_count[0] * m_cv_count[1], CVSize(), m_cv.data(),
                                 xform);
}

// Box of the Euclidean CV positions.
ON_BoundingBox ON_NurbsSurface::BoundingBox() const {
    ON_BoundingBox box;
    ON_3dPoint p;
    for (int i = 0; i < m_cv_count[0]; ++i)
        for (int j = 0; j < m_cv_count[1]; ++j)
            if (GetCV(i, j, p)) box.Set(p, true);
    return box;
}

ON_Interval ON_NurbsSurface::Domain(int dir) const {
    const int d = dir ? 1 : 0;
    if (KnotCount(d) == 0) return ON_Interval();
    return ON_Interval(m_knot[d][m_order[d] - 2], m_knot[d][m_cv_count[d] - 1]);
}

// Finds both spans with side 0, evaluates both bases, sums N0[a] * N1[b] times the CV at (span0 -
// order0 + 2 + a, span1 - order1 + 2 + b), then divides by the summed weight. Fails on unset
// counts, invalid parameters or a zero weight.
bool ON_NurbsSurface::EvPoint(double s, double t, ON_3dPoint& point) const {
    if (KnotCount(0) == 0 || KnotCount(1) == 0 || !ON_IsValid(s) || !ON_IsValid(t)) return false;
    const int span0 = ON_NurbsSpanIndex(m_order[0], m_cv_count[0], m_knot[0].data(), s, 0);
    const int span1 = ON_NurbsSpanIndex(m_order[1], m_cv_count[1], m_knot[1].data(), t, 0);
    double N0[32], N1[32];
    ON_EvaluateNurbsBasis(m_order[0], m_knot[0].data(), span0, s, N0, nullptr);
    ON_EvaluateNurbsBasis(m_order[1], m_knot[1].data(), span1, t, N1, nullptr);
    double sum[4] = {0.0, 0.0, 0.0, 0.0};
    for (int a = 0; a < m_order[0]; ++a)
        for (int b = 0; b < m_order[1]; ++b) {
            const double* cv = CV(span0 - m_order[0] + 2 + a, span1 - m_order[1] + 2 + b);
            // At most four homogeneous values fit in sum.
            for (int k = 0; k < CVSize() && k < 4; ++k)
                sum[k] += N0[a] * N1[b] * cv[k];
        }
    const double w = m_is_rat ? sum[m_dim] : 1.0;
    if (w == 0.0) return false;
    point = ON_3dPoint(sum[0] / w, m_dim > 1 ? sum[1] / w : 0.0, m_dim > 2 ? sum[2] / w : 0.0);
    return true;
}

double* ON_NurbsSurface::CV(int i, int j) {
    if (i < 0 || j < 0 || i >= m_cv_count[0] || j >= m_cv_count[1]) return nullptr;
    // Row-major with the second index fastest: CV (i, j) starts at (i * cv_count1 + j) * CVSize();
    // out-of-range indexes give nullptr.
    return m_cv.data() + (static_cast<size_t>(i) * m_cv_count[1] + j) * CVSize();
}

const double* ON_NurbsSurface::CV(int i, int j) const {
    // Shares the bounds check of the non-const overload.
    return const_cast<ON_NurbsSurface*>(this)->CV(i, j);
}

bool ON_NurbsSurface::GetCV(int i, int j, ON_3dPoint& point) const {
    const double* cv = CV(i, j);
    if (!cv) return false;
    const double w = m_is_rat ? cv[m_dim] : 1.0;
    if (w == 0.0) return false;
    // Divides by the weight; a zero weight fails.
    point = ON_3dPoint(cv[0] / w, m_dim > 1 ? cv[1] / w : 0.0, m_dim > 2 ? cv[2] / w : 0.0);
    return true;
}

bool ON_NurbsSurface::SetCV(int i, int j, const ON_3dPoint& point) {
    double* cv = CV(i, j);
    if (!cv) return false;
    // Keeps the weight and stores point times it.
    const double w = m_is_rat ? cv[m_dim] : 1.0;
    for (int k = 0; k < m_dim; ++k)
        cv[k] = (k < 3 ? point[k] : 0.0) * w;
    return true;
}

// Out-of-range (i, j) and non-rational surfaces give 1.
double ON_NurbsSurface::Weight(int i, int j) const {
    const double* cv = CV(i, j);
    return cv && m_is_rat ? cv[m_dim] : 1.0;
}

double ON_NurbsSurface::Knot(int dir, int i) const {
    const int d = dir ? 1 : 0;
    // Out-of-range indexes give ON_UNSET_VALUE.
    return i >= 0 && i < KnotCount(d) ? m_knot[d][i] : ON_UNSET_VALUE;
}

bool ON_NurbsSurface::SetKnot(int dir, int i, double knot_value) {
    const int d = dir ? 1 : 0;
    if (i < 0 || i >= KnotCount(d)) return false;
    m_knot[d][i] = knot_value;
    return true;
}

bool ON_NurbsSurface::MakeClampedUniformKnotVector(int dir, double delta) {
    const int d = dir ? 1 : 0;
    if (KnotCount(d) == 0) return false;
    // Fails while that direction has no knots; delta is checked by the shared function.
    return ON_MakeClampedUniformKnotVector(m_order[d], m_cv_count[d], m_knot[d].data(), delta);
}
