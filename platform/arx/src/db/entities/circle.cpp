#include <cmath>

#include "dbents.h"
#include "dbfiler.h"
#include "curve_path.h"
#include "../dxfregistry.h"

ACRX_DEFINE_MEMBERS(AcDbCircle, AcDbCurve)
static const AcDbDxfKind circleKind("CIRCLE", AcDbCircle::desc(),
                                    []() -> AcDbEntity* { return new AcDbCircle; });

AcDbCircle::AcDbCircle(const AcGePoint3d& center, const AcGeVector3d& normal, double radius)
    : m_data{center, normal.isZeroLength() ? AcGeVector3d::kZAxis : normal.normal(), radius > 0 ? radius : 0,
             0} {}

Acad::ErrorStatus AcDbCircle::setCenter(const AcGePoint3d& center) {
    return kvcurve::setField(this, m_data.center, center);
}

Acad::ErrorStatus AcDbCircle::setRadius(double radius) {
    return kvcurve::setField(this, m_data.radius, radius, radius > 0 && std::isfinite(radius));
}

Acad::ErrorStatus AcDbCircle::setNormal(const AcGeVector3d& normal) {
    return kvcurve::setNormal(this, m_data.normal, normal);
}

Acad::ErrorStatus AcDbCircle::setThickness(double thickness) {
    return kvcurve::setField(this, m_data.thickness, thickness, std::isfinite(thickness));
}

Acad::ErrorStatus AcDbCircle::getStartParam(double& param) const {
    param = 0;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbCircle::getEndParam(double& param) const {
    param = kvcurve::kTwoPi;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbCircle::getPointAtParam(double param, AcGePoint3d& point) const {
    if (const Acad::ErrorStatus es = checkParam(param); es != Acad::eOk) return es;
    point = kvcurve::pointOnCircle(m_data.center, m_data.normal, m_data.radius, param);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbCircle::getDistAtParam(double param, double& dist) const {
    if (const Acad::ErrorStatus es = checkParam(param); es != Acad::eOk) return es;
    dist = m_data.radius * param;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbCircle::dxfInFields(AcDbDxfFiler* filer) {
    AcDbEntity::dxfInFields(filer);
    kvcurve::readCircleFields(filer, m_data);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbCircle::dxfOutFields(AcDbDxfFiler* filer) const {
    AcDbEntity::dxfOutFields(filer);
    filer->writeSubclass("AcDbCircle");
    kvcurve::writeCircleFields(filer, m_data);
    return Acad::eOk;
}
