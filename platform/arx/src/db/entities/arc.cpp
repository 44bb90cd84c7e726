#include <cmath>

#include "dbents.h"
#include "dbfiler.h"
#include "curve_path.h"
#include "../dxfregistry.h"

ACRX_DEFINE_MEMBERS(AcDbArc, AcDbCurve)
static const AcDbDxfKind arcKind("ARC", AcDbArc::desc(), []() -> AcDbEntity* { return new AcDbArc; });

AcDbArc::AcDbArc(const AcGePoint3d& center, const AcGeVector3d& normal, double radius, double startAngle,
                 double endAngle)
    : m_data{center, normal.isZeroLength() ? AcGeVector3d::kZAxis : normal.normal(), radius > 0 ? radius : 0,
             0},
      m_startAngle(kvcurve::normalizeAngle(startAngle)), m_endAngle(kvcurve::normalizeAngle(endAngle)) {}

Acad::ErrorStatus AcDbArc::setCenter(const AcGePoint3d& center) {
    return kvcurve::setField(this, m_data.center, center);
}

Acad::ErrorStatus AcDbArc::setRadius(double radius) {
    return kvcurve::setField(this, m_data.radius, radius, radius > 0 && std::isfinite(radius));
}

Acad::ErrorStatus AcDbArc::setNormal(const AcGeVector3d& normal) {
    return kvcurve::setNormal(this, m_data.normal, normal);
}

Acad::ErrorStatus AcDbArc::setStartAngle(double angle) {
    return kvcurve::setField(this, m_startAngle, kvcurve::normalizeAngle(angle), std::isfinite(angle));
}

Acad::ErrorStatus AcDbArc::setEndAngle(double angle) {
    return kvcurve::setField(this, m_endAngle, kvcurve::normalizeAngle(angle), std::isfinite(angle));
}

Acad::ErrorStatus AcDbArc::setThickness(double thickness) {
    return kvcurve::setField(this, m_data.thickness, thickness, std::isfinite(thickness));
}

Acad::ErrorStatus AcDbArc::getStartParam(double& param) const {
    param = m_startAngle;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbArc::getEndParam(double& param) const {
    param = m_endAngle > m_startAngle ? m_endAngle : m_endAngle + kvcurve::kTwoPi;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbArc::getPointAtParam(double param, AcGePoint3d& point) const {
    if (const Acad::ErrorStatus es = checkParam(param); es != Acad::eOk) return es;
    point = kvcurve::pointOnCircle(m_data.center, m_data.normal, m_data.radius, param);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbArc::getDistAtParam(double param, double& dist) const {
    if (const Acad::ErrorStatus es = checkParam(param); es != Acad::eOk) return es;
    dist = m_data.radius * (param - m_startAngle);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbArc::dxfInFields(AcDbDxfFiler* filer) {
    AcDbEntity::dxfInFields(filer);
    kvcurve::readCircleFields(filer, m_data);
    for (const AcDbDxfTag& tag : *filer) {
        if (tag.code == 50) m_startAngle = kvcurve::normalizeAngle(filer->readDouble(tag) * M_PI / 180);
        if (tag.code == 51) m_endAngle = kvcurve::normalizeAngle(filer->readDouble(tag) * M_PI / 180);
    }
    return Acad::eOk;
}

Acad::ErrorStatus AcDbArc::dxfOutFields(AcDbDxfFiler* filer) const {
    AcDbEntity::dxfOutFields(filer);
    filer->writeSubclass("AcDbCircle");
    kvcurve::writeCircleFields(filer, m_data);
    filer->writeSubclass("AcDbArc");
    filer->writeDouble(50, m_startAngle * 180 / M_PI);
    filer->writeDouble(51, m_endAngle * 180 / M_PI);
    return Acad::eOk;
}
