#include <cmath>

#include "gearc3d.h"
#include "gemat3d.h"
#include "gepnt2d.h"

AcGeTol AcGeContext::gTol;
const AcGeVector3d AcGeVector3d::kIdentity(0, 0, 0);
const AcGeVector3d AcGeVector3d::kXAxis(1, 0, 0);
const AcGeVector3d AcGeVector3d::kYAxis(0, 1, 0);
const AcGeVector3d AcGeVector3d::kZAxis(0, 0, 1);
const AcGePoint3d AcGePoint3d::kOrigin(0, 0, 0);
const AcGeMatrix3d AcGeMatrix3d::kIdentity;
const AcGePoint2d AcGePoint2d::kOrigin(0, 0);

bool AcGePoint2d::isEqualTo(const AcGePoint2d& p, const AcGeTol& tol) const {
    return std::hypot(x - p.x, y - p.y) <= tol.equalPoint();
}

double AcGeVector3d::angleTo(const AcGeVector3d& vec) const {
    return std::atan2(crossProduct(vec).length(), dotProduct(vec));
}

double AcGeVector3d::angleTo(const AcGeVector3d& vec, const AcGeVector3d& refVec) const {
    const AcGeVector3d cross = crossProduct(vec);
    const double angle = std::atan2(cross.length(), dotProduct(vec));
    if (cross.dotProduct(refVec) >= 0) return angle;
    const double turned = 2 * M_PI - angle;
    // A turn that rounds up to the full circle is no turn at all.
    return turned < 2 * M_PI ? turned : 0.0;
}

AcGeMatrix3d AcGeMatrix3d::planeToWorld(const AcGeVector3d& normal) {
    // DXF's arbitrary axis algorithm: the x axis is world y (or, for a normal
    // far from the world z axis, world z) crossed with the normal.
    const AcGeVector3d n = normal.normal();
    const double limit = 1.0 / 64.0;
    const AcGeVector3d world =
        std::fabs(n.x) < limit && std::fabs(n.y) < limit ? AcGeVector3d::kYAxis : AcGeVector3d::kZAxis;
    const AcGeVector3d ax = world.crossProduct(n).normal();
    const AcGeVector3d ay = n.crossProduct(ax).normal();
    AcGeMatrix3d m;
    for (int r = 0; r < 3; ++r) {
        m.entry[r][0] = ax[r];
        m.entry[r][1] = ay[r];
        m.entry[r][2] = n[r];
    }
    return m;
}

AcGeMatrix3d AcGeMatrix3d::worldToPlane(const AcGeVector3d& normal) {
    const AcGeMatrix3d toWorld = planeToWorld(normal);
    AcGeMatrix3d m;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            m.entry[r][c] = toWorld.entry[c][r];
    return m;
}

AcGeCircArc3d& AcGeCircArc3d::set(const AcGePoint3d& center, const AcGeVector3d& normal,
                                  const AcGeVector3d& refVec, double radius, double startAngle,
                                  double endAngle) {
    m_center = center;
    m_normal = normal.normal();
    m_refVec = (refVec - m_normal * refVec.dotProduct(m_normal)).normal();
    m_radius = radius;
    m_startAngle = startAngle;
    m_endAngle = endAngle;
    return *this;
}

AcGePoint3d AcGeCircArc3d::pointAtAngle(double angle) const {
    const AcGeVector3d y = m_normal.crossProduct(m_refVec);
    return m_center + (m_refVec * std::cos(angle) + y * std::sin(angle)) * m_radius;
}

AcGeVector3d& AcGeVector3d::transformBy(const AcGeMatrix3d& m) {
    const AcGeVector3d v = *this;
    for (int r = 0; r < 3; ++r)
        (*this)[r] = m.entry[r][0] * v.x + m.entry[r][1] * v.y + m.entry[r][2] * v.z;
    return *this;
}

AcGePoint3d& AcGePoint3d::transformBy(const AcGeMatrix3d& m) {
    const AcGePoint3d p = *this;
    double out[4];
    for (int r = 0; r < 4; ++r)
        out[r] = m.entry[r][0] * p.x + m.entry[r][1] * p.y + m.entry[r][2] * p.z + m.entry[r][3];
    const double w = out[3] != 0 ? out[3] : 1.0;
    return set(out[0] / w, out[1] / w, out[2] / w);
}

AcGeMatrix3d& AcGeMatrix3d::setToIdentity() {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            entry[r][c] = r == c ? 1.0 : 0.0;
    return *this;
}

AcGeMatrix3d& AcGeMatrix3d::setToTranslation(const AcGeVector3d& v) {
    setToIdentity();
    entry[0][3] = v.x;
    entry[1][3] = v.y;
    entry[2][3] = v.z;
    return *this;
}

AcGeMatrix3d& AcGeMatrix3d::setToScaling(double scale, const AcGePoint3d& center) {
    setToIdentity();
    for (int i = 0; i < 3; ++i) {
        entry[i][i] = scale;
        entry[i][3] = (1 - scale) * center[i];
    }
    return *this;
}

AcGeMatrix3d AcGeMatrix3d::operator*(const AcGeMatrix3d& m) const {
    AcGeMatrix3d out;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            double sum = 0;
            for (int k = 0; k < 4; ++k)
                sum += entry[r][k] * m.entry[k][c];
            out.entry[r][c] = sum;
        }
    return out;
}

bool AcGeMatrix3d::isEqualTo(const AcGeMatrix3d& m, const AcGeTol& tol) const {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (std::fabs(entry[r][c] - m.entry[r][c]) > tol.equalVector()) return false;
    return true;
}

double AcGeMatrix3d::det() const {
    const auto& e = entry;
    return e[0][0] * (e[1][1] * e[2][2] - e[1][2] * e[2][1]) -
           e[0][1] * (e[1][0] * e[2][2] - e[1][2] * e[2][0]) +
           e[0][2] * (e[1][0] * e[2][1] - e[1][1] * e[2][0]);
}

bool AcGeMatrix3d::isUniScaledOrtho(const AcGeTol& tol) const {
    AcGeVector3d axes[3];
    for (int c = 0; c < 3; ++c)
        axes[c] = AcGeVector3d(entry[0][c], entry[1][c], entry[2][c]);
    const double len = axes[0].length();
    if (len <= tol.equalVector()) return false;
    for (int i = 0; i < 3; ++i) {
        if (std::fabs(axes[i].length() - len) > tol.equalVector() * len * 1e3) return false;
        for (int j = i + 1; j < 3; ++j)
            if (std::fabs(axes[i].dotProduct(axes[j])) > tol.equalVector() * len * len * 1e3) return false;
    }
    return true;
}
