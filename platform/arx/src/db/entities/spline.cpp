// Splines: NURBS data as DXF and the host keep it (the full knot vector),
// evaluated through openNURBS's curve, and the cubic through fit points.
#include <Eigen/Sparse>
#include <Eigen/SparseLU>

#include <algorithm>
#include <cmath>

#include "dbspline.h"
#include "dbfiler.h"
#include "curve_path.h"
#include "opennurbs.h"
#include "../dxfregistry.h"

ACRX_DEFINE_MEMBERS(AcDbSpline, AcDbCurve)
static const AcDbDxfKind splineKind("SPLINE", AcDbSpline::desc(),
                                    []() -> AcDbEntity* { return new AcDbSpline; });

namespace {

// Fit tolerances up to this mean "through the points": DXF writers put it
// where they mean exact interpolation.
constexpr double kExactFit = 1e-10;
// The host's splines are of order 2 to 26.
constexpr int kMaxDegree = 25;

// The curve as openNURBS keeps it: the knots without the first and the last.
ON_NurbsCurve nurbsOf(int degree, bool rational, const AcGePoint3dArray& points, const AcGeDoubleArray& knots,
                      const AcGeDoubleArray& weights) {
    ON_NurbsCurve curve(3, rational, degree + 1, points.length());
    for (int i = 0; i < points.length(); ++i) {
        const AcGePoint3d& p = points[i];
        const double w = rational ? weights[i] : 1.0;
        curve.SetCV(i, ON_4dPoint(p.x * w, p.y * w, p.z * w, w));
    }
    for (int k = 1; k + 1 < knots.length(); ++k)
        curve.SetKnot(k - 1, knots[k]);
    return curve;
}

// The end tangent direction the host gives a fit spline whose tangent is
// not given: Akima's estimate from the chords around the end, the chords
// beyond the end extended by repeating their differences.
AcGeVector3d estimatedTangent(const AcGePoint3dArray& points, bool atStart) {
    const int n = points.length();
    if (n < 3) return (points[n - 1] - points[0]).normal();
    // q[k] = P[k] - P[k - 1] for k = 1 to n - 1, continued linearly at both ends.
    std::vector<AcGeVector3d> q(static_cast<size_t>(n + 3));
    AcGeVector3d* chord = q.data() + 1; // chord[-1] is the one before chord[0]
    for (int k = 1; k < n; ++k)
        chord[k] = points[k] - points[k - 1];
    chord[0] = chord[1] * 2 - chord[2];
    chord[n] = chord[n - 1] * 2 - chord[n - 2];
    chord[n + 1] = chord[n] * 2 - chord[n - 1];
    chord[-1] = chord[0] * 2 - chord[1];
    const int k = atStart ? 0 : n - 1;
    const double before = chord[k - 1].crossProduct(chord[k]).length();
    const double after = chord[k + 1].crossProduct(chord[k + 2]).length();
    // Straight chords on both sides weigh the two neighbours equally.
    const double alpha = before + after > 0 ? before / (before + after) : 0.5;
    return (chord[k] * (1 - alpha) + chord[k + 1] * alpha).normal();
}

} // namespace

AcDbSpline::AcDbSpline(const AcGePoint3dArray& fitPoints, int order, double fitTolerance) {
    setFitData(fitPoints, order - 1, fitTolerance, AcGeVector3d(), AcGeVector3d());
}

AcDbSpline::AcDbSpline(const AcGePoint3dArray& fitPoints, const AcGeVector3d& startTangent,
                       const AcGeVector3d& endTangent, int order, double fitTolerance) {
    setFitData(fitPoints, order - 1, fitTolerance, startTangent, endTangent);
}

bool AcDbSpline::isWellFormed() const {
    const int n = m_controlPoints.length();
    if (m_degree < 1 || m_degree > kMaxDegree || n < m_degree + 1 || m_knots.length() != n + m_degree + 1)
        return false;
    if (m_rational && m_weights.length() != n) return false;
    for (int i = 0; i < m_knots.length(); ++i)
        if (!std::isfinite(m_knots[i]) || (i > 0 && m_knots[i] < m_knots[i - 1])) return false;
    for (int i = 0; m_rational && i < n; ++i)
        if (!(m_weights[i] > 0) || !std::isfinite(m_weights[i])) return false;
    for (int i = 0; i < n; ++i)
        for (int k = 0; k < 3; ++k)
            if (!std::isfinite(m_controlPoints[i][k])) return false;
    return m_knots[m_degree] < m_knots[n];
}

Adesk::Boolean AcDbSpline::isNull() const {
    return !isWellFormed();
}

Adesk::Boolean AcDbSpline::isClosed() const {
    if (m_periodic) return true;
    AcGePoint3d start, end;
    return getStartPoint(start) == Acad::eOk && getEndPoint(end) == Acad::eOk && start.isEqualTo(end);
}

Acad::ErrorStatus AcDbSpline::getNurbsData(int& degree, Adesk::Boolean& rational, Adesk::Boolean& closed,
                                           Adesk::Boolean& periodic, AcGePoint3dArray& controlPoints,
                                           AcGeDoubleArray& knots, AcGeDoubleArray& weights,
                                           double& controlPtTol, double& knotTol) const {
    degree = m_degree;
    rational = m_rational;
    closed = m_closed;
    periodic = m_periodic;
    controlPoints = m_controlPoints;
    knots = m_knots;
    weights = m_rational ? m_weights : AcGeDoubleArray();
    controlPtTol = m_controlPtTol;
    knotTol = m_knotTol;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbSpline::setNurbsData(int degree, Adesk::Boolean rational, Adesk::Boolean closed,
                                           Adesk::Boolean periodic, const AcGePoint3dArray& controlPoints,
                                           const AcGeDoubleArray& knots, const AcGeDoubleArray& weights,
                                           double controlPtTol, double knotTol) {
    if (const Acad::ErrorStatus es = beginWrite(); es != Acad::eOk) return es;
    AcDbSpline candidate;
    candidate.m_degree = degree;
    candidate.m_rational = rational;
    candidate.m_controlPoints = controlPoints;
    candidate.m_knots = knots;
    candidate.m_weights = rational ? weights : AcGeDoubleArray();
    if (!candidate.isWellFormed()) return Acad::eInvalidInput;
    m_degree = degree;
    m_rational = rational;
    m_closed = closed;
    m_periodic = periodic;
    m_controlPoints = controlPoints;
    m_knots = knots;
    m_weights = candidate.m_weights;
    m_controlPtTol = controlPtTol;
    m_knotTol = knotTol;
    // The curve is now given by its control points alone.
    m_fitPoints.removeAll();
    m_startTangent = m_endTangent = AcGeVector3d();
    m_fitTol = 0;
    m_extraFlags = 0;
    m_hasNormal = false;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbSpline::getFitData(AcGePoint3dArray& fitPoints, int& degree, double& fitTolerance,
                                         Adesk::Boolean& tangentsExist, AcGeVector3d& startTangent,
                                         AcGeVector3d& endTangent) const {
    if (!hasFitData()) return Acad::eNotApplicable;
    fitPoints = m_fitPoints;
    degree = m_degree;
    fitTolerance = m_fitTol;
    tangentsExist = !m_startTangent.isZeroLength() || !m_endTangent.isZeroLength();
    startTangent = m_startTangent;
    endTangent = m_endTangent;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbSpline::setFitData(const AcGePoint3dArray& fitPoints, int degree, double fitTolerance,
                                         const AcGeVector3d& startTangent, const AcGeVector3d& endTangent) {
    if (const Acad::ErrorStatus es = beginWrite(); es != Acad::eOk) return es;
    m_fitPoints = fitPoints;
    m_degree = degree;
    m_fitTol = fitTolerance;
    m_startTangent = startTangent;
    m_endTangent = endTangent;
    return interpolateFitPoints();
}

Acad::ErrorStatus AcDbSpline::interpolateFitPoints() {
    const AcGePoint3dArray& P = m_fitPoints;
    const int n = P.length();
    if (m_degree != 3 || !(std::fabs(m_fitTol) <= kExactFit) || n < 2) return Acad::eInvalidInput;
    // Chord-length parameters: the running length of the fit polygon.
    std::vector<double> t(static_cast<size_t>(n), 0.0);
    for (int k = 1; k < n; ++k) {
        const double chord = P[k].distanceTo(P[k - 1]);
        if (!(chord > 0) || !std::isfinite(chord)) return Acad::eInvalidInput;
        t[k] = t[k - 1] + chord;
    }
    const double length = t[n - 1];
    // Per unit of chord length the derivative at each end is a unit vector.
    const AcGeVector3d startTangent =
        m_startTangent.isZeroLength() ? estimatedTangent(P, true) : m_startTangent.normal();
    const AcGeVector3d endTangent =
        m_endTangent.isZeroLength() ? estimatedTangent(P, false) : m_endTangent.normal();

    // The inner fit points' parameters are the inner knots; two control
    // points more than fit points carry the end derivatives.
    const int count = n + 2;
    AcGeDoubleArray knots(count + 4);
    for (int i = 0; i < 4; ++i)
        knots.append(0.0);
    for (int k = 1; k < n - 1; ++k)
        knots.append(t[k]);
    for (int i = 0; i < 4; ++i)
        knots.append(length);

    // Rows: the start point, the start derivative, the inner fit points, the
    // end derivative, the end point.
    std::vector<Eigen::Triplet<double>> entries;
    Eigen::MatrixXd rhs(count, 3);
    auto setRow = [&](int row, const AcGeVector3d& value) {
        for (int c = 0; c < 3; ++c)
            rhs(row, c) = value[c];
    };
    entries.emplace_back(0, 0, 1.0);
    setRow(0, P[0].asVector());
    entries.emplace_back(1, 0, -1.0);
    entries.emplace_back(1, 1, 1.0);
    setRow(1, startTangent * (knots[4] / 3));
    const double* onKnots = &knots[1]; // openNURBS's form of the vector
    for (int k = 1; k < n - 1; ++k) {
        const int span = ON_NurbsSpanIndex(4, count, onKnots, t[k], 0);
        double N[4];
        ON_EvaluateNurbsBasis(4, onKnots, span, t[k], N, nullptr);
        for (int r = 0; r < 4; ++r)
            if (N[r] != 0) entries.emplace_back(k + 1, span - 2 + r, N[r]);
        setRow(k + 1, P[k].asVector());
    }
    entries.emplace_back(n, n, -1.0);
    entries.emplace_back(n, n + 1, 1.0);
    setRow(n, endTangent * ((length - knots[n + 1]) / 3));
    entries.emplace_back(n + 1, n + 1, 1.0);
    setRow(n + 1, P[n - 1].asVector());

    Eigen::SparseMatrix<double> A(count, count);
    A.setFromTriplets(entries.begin(), entries.end());
    Eigen::SparseLU<Eigen::SparseMatrix<double>> lu;
    lu.compute(A);
    if (lu.info() != Eigen::Success) return Acad::eInvalidInput;
    const Eigen::MatrixXd solution = lu.solve(rhs);
    if (lu.info() != Eigen::Success || !solution.allFinite()) return Acad::eInvalidInput;

    m_controlPoints.removeAll();
    for (int i = 0; i < count; ++i)
        m_controlPoints.append(AcGePoint3d(solution(i, 0), solution(i, 1), solution(i, 2)));
    m_knots = knots;
    m_rational = false;
    m_weights.removeAll();
    m_closed = P[0].isEqualTo(P[n - 1]);
    m_periodic = false;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbSpline::getStartParam(double& param) const {
    if (!isWellFormed()) return Acad::eDegenerateGeometry;
    param = m_knots[m_degree];
    return Acad::eOk;
}

Acad::ErrorStatus AcDbSpline::getEndParam(double& param) const {
    if (!isWellFormed()) return Acad::eDegenerateGeometry;
    param = m_knots[m_controlPoints.length()];
    return Acad::eOk;
}

Acad::ErrorStatus AcDbSpline::getPointAtParam(double param, AcGePoint3d& point) const {
    if (const Acad::ErrorStatus es = checkParam(param); es != Acad::eOk) return es;
    const ON_3dPoint p = nurbsOf(m_degree, m_rational, m_controlPoints, m_knots, m_weights).PointAt(param);
    point.set(p.x, p.y, p.z);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbSpline::getDistAtParam(double param, double& dist) const {
    if (const Acad::ErrorStatus es = checkParam(param); es != Acad::eOk) return es;
    const ON_NurbsCurve curve = nurbsOf(m_degree, m_rational, m_controlPoints, m_knots, m_weights);
    auto speed = [&curve](double t) {
        ON_3dPoint p;
        ON_3dVector d;
        return curve.Ev1Der(t, p, d) ? d.Length() : 0.0;
    };
    // Span by span, where the speed is smooth.
    dist = 0;
    double from = m_knots[m_degree];
    for (int k = m_degree + 1; k <= m_controlPoints.length() && from < param; ++k) {
        const double to = std::min(m_knots[k], param);
        if (to > from) dist += kvcurve::integrate(speed, from, to);
        from = std::max(from, to);
    }
    return Acad::eOk;
}

Acad::ErrorStatus AcDbSpline::dxfInFields(AcDbDxfFiler* filer) {
    AcDbEntity::dxfInFields(filer);
    int flags = 0;
    AcGePoint3d* point = nullptr; // the control or fit point whose y and z come next
    for (const AcDbDxfTag& tag : *filer) {
        switch (tag.code) {
        case 70:
            flags = static_cast<int>(filer->readInt(tag));
            break;
        case 71:
            // Beyond the host's highest degree a spline is null whatever the
            // number; kept small, it stays clear of overflow.
            m_degree = static_cast<int>(std::clamp<long>(filer->readInt(tag), 0, kMaxDegree + 1));
            break;
        case 42:
            m_knotTol = filer->readDouble(tag);
            break;
        case 43:
            m_controlPtTol = filer->readDouble(tag);
            break;
        case 44:
            m_fitTol = filer->readDouble(tag);
            break;
        case 40:
            m_knots.append(filer->readDouble(tag));
            break;
        case 41:
            m_weights.append(filer->readDouble(tag));
            break;
        case 10:
        case 11: {
            AcGePoint3dArray& points = tag.code == 10 ? m_controlPoints : m_fitPoints;
            points.append(AcGePoint3d(filer->readDouble(tag), 0, 0));
            point = &points.last();
            break;
        }
        case 20:
        case 21:
        case 30:
        case 31:
            if (point) (*point)[tag.code / 10 - 1] = filer->readDouble(tag);
            break;
        default:
            break;
        }
    }
    AcGePoint3d start, end, normal;
    acdbDxfReadPoints(filer, {{12, &start}, {13, &end}, {210, &normal}});
    m_startTangent = start.asVector();
    m_endTangent = end.asVector();
    m_hasNormal = !normal.asVector().isZeroLength();
    if (m_hasNormal) m_normal = normal.asVector();
    m_closed = flags & 1;
    m_periodic = flags & 2;
    m_rational = flags & 4;
    m_extraFlags = flags & (8 | 16);
    // A spline saved with its fit points alone gets its control points as
    // the host makes them; one it cannot make stays without (null).
    if (m_controlPoints.isEmpty() && m_knots.isEmpty() && m_fitPoints.length() > 0) interpolateFitPoints();
    return Acad::eOk;
}

Acad::ErrorStatus AcDbSpline::dxfOutFields(AcDbDxfFiler* filer) const {
    AcDbEntity::dxfOutFields(filer);
    filer->writeSubclass("AcDbSpline");
    if (m_hasNormal) filer->writePoint(210, AcGePoint3d::kOrigin + m_normal);
    filer->writeInt(70, (m_closed ? 1 : 0) | (m_periodic ? 2 : 0) | (m_rational ? 4 : 0) | m_extraFlags);
    filer->writeInt(71, m_degree);
    filer->writeInt(72, m_knots.length());
    filer->writeInt(73, m_controlPoints.length());
    filer->writeInt(74, m_fitPoints.length());
    filer->writeDouble(42, m_knotTol);
    filer->writeDouble(43, m_controlPtTol);
    if (hasFitData()) {
        filer->writeDouble(44, m_fitTol);
        if (!m_startTangent.isZeroLength()) filer->writePoint(12, AcGePoint3d::kOrigin + m_startTangent);
        if (!m_endTangent.isZeroLength()) filer->writePoint(13, AcGePoint3d::kOrigin + m_endTangent);
    }
    for (int i = 0; i < m_knots.length(); ++i)
        filer->writeDouble(40, m_knots[i]);
    for (int i = 0; m_rational && i < m_weights.length(); ++i)
        filer->writeDouble(41, m_weights[i]);
    for (int i = 0; i < m_controlPoints.length(); ++i)
        filer->writePoint(10, m_controlPoints[i]);
    for (int i = 0; i < m_fitPoints.length(); ++i)
        filer->writePoint(11, m_fitPoints[i]);
    return Acad::eOk;
}
