#include <cmath>

#include "dbelipse.h"
#include "dbfiler.h"
#include "curve_path.h"
#include "../dxfregistry.h"

ACRX_DEFINE_MEMBERS(AcDbEllipse, AcDbCurve)
static const AcDbDxfKind ellipseKind("ELLIPSE", AcDbEllipse::desc(),
                                     []() -> AcDbEntity* { return new AcDbEllipse; });

namespace {

// The angle or parameter among those of the same direction (whole turns
// apart) that lies nearest to the one it was computed from: the two never
// differ by more than a quarter turn.
double nearest(double value, double near) {
    return value + kvcurve::kTwoPi * std::round((near - value) / kvcurve::kTwoPi);
}

} // namespace

AcDbEllipse::AcDbEllipse(const AcGePoint3d& center, const AcGeVector3d& unitNormal,
                         const AcGeVector3d& majorAxis, double radiusRatio, double startAngle,
                         double endAngle) {
    set(center, unitNormal, majorAxis, radiusRatio, startAngle, endAngle);
}

Acad::ErrorStatus AcDbEllipse::set(const AcGePoint3d& center, const AcGeVector3d& unitNormal,
                                   const AcGeVector3d& majorAxis, double radiusRatio, double startAngle,
                                   double endAngle) {
    if (const Acad::ErrorStatus es = beginWrite(); es != Acad::eOk) return es;
    if (unitNormal.isZeroLength() || majorAxis.isZeroLength() || !(radiusRatio > 0 && radiusRatio <= 1) ||
        std::fabs(unitNormal.normal().dotProduct(majorAxis)) > 1e-9 * majorAxis.length())
        return Acad::eInvalidInput;
    m_center = center;
    m_normal = unitNormal.normal();
    m_major = majorAxis;
    m_ratio = radiusRatio;
    setParams(paramAtAngle(startAngle), paramAtAngle(endAngle));
    return Acad::eOk;
}

void AcDbEllipse::setParams(double start, double end) {
    m_startParam = kvcurve::normalizeAngle(start);
    double span = end - start;
    if (!(span > 0 && span <= kvcurve::kTwoPi)) span = kvcurve::normalizeAngle(span);
    // The same parameter twice is the whole ellipse.
    if (span == 0) span = kvcurve::kTwoPi;
    m_endParam = m_startParam + span;
}

AcGeVector3d AcDbEllipse::minorAxis() const {
    return m_normal.crossProduct(m_major) * m_ratio;
}

double AcDbEllipse::paramAtAngle(double angle) const {
    // The point (a cos t, b sin t) lies in the direction tan(angle) = b/a tan t.
    return nearest(std::atan2(std::sin(angle), m_ratio * std::cos(angle)), angle);
}

double AcDbEllipse::angleAtParam(double param) const {
    return nearest(std::atan2(m_ratio * std::sin(param), std::cos(param)), param);
}

Adesk::Boolean AcDbEllipse::isClosed() const {
    return m_endParam - m_startParam >= kvcurve::kTwoPi - 1e-10;
}

Acad::ErrorStatus AcDbEllipse::getStartParam(double& param) const {
    param = m_startParam;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbEllipse::getEndParam(double& param) const {
    param = m_endParam;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbEllipse::getPointAtParam(double param, AcGePoint3d& point) const {
    if (const Acad::ErrorStatus es = checkParam(param); es != Acad::eOk) return es;
    point = m_center + m_major * std::cos(param) + minorAxis() * std::sin(param);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbEllipse::getDistAtParam(double param, double& dist) const {
    if (const Acad::ErrorStatus es = checkParam(param); es != Acad::eOk) return es;
    const AcGeVector3d minor = minorAxis();
    dist =
        kvcurve::integrate([&](double t) { return (minor * std::cos(t) - m_major * std::sin(t)).length(); },
                           m_startParam, param);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbEllipse::dxfInFields(AcDbDxfFiler* filer) {
    AcDbEntity::dxfInFields(filer);
    AcGePoint3d major(1, 0, 0);
    acdbDxfReadPoints(filer, {{10, &m_center}, {11, &major}});
    m_major = major.asVector();
    m_normal = kvcurve::readNormal(filer);
    double start = 0, end = kvcurve::kTwoPi;
    for (const AcDbDxfTag& tag : *filer) {
        if (tag.code == 40) m_ratio = filer->readDouble(tag);
        if (tag.code == 41) start = filer->readDouble(tag);
        if (tag.code == 42) end = filer->readDouble(tag);
    }
    setParams(start, end);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbEllipse::dxfOutFields(AcDbDxfFiler* filer) const {
    AcDbEntity::dxfOutFields(filer);
    filer->writeSubclass("AcDbEllipse");
    filer->writePoint(10, m_center);
    filer->writePoint(11, AcGePoint3d::kOrigin + m_major);
    kvcurve::writeNormal(filer, m_normal);
    filer->writeDouble(40, m_ratio);
    // DXF keeps an arc's end within a turn; the whole ellipse, whose two
    // parameters would then be equal, keeps its end a turn above its start.
    filer->writeDouble(41, m_startParam);
    filer->writeDouble(42, isClosed() || m_endParam <= kvcurve::kTwoPi ? m_endParam
                                                                       : m_endParam - kvcurve::kTwoPi);
    return Acad::eOk;
}
