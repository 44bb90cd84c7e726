#include "dbray.h"
#include "dbfiler.h"
#include "curve_path.h"
#include "../dxfregistry.h"

ACRX_DEFINE_MEMBERS(AcDbRay, AcDbCurve)
static const AcDbDxfKind rayKind("RAY", AcDbRay::desc(), []() -> AcDbEntity* { return new AcDbRay; });

Acad::ErrorStatus AcDbRay::setBasePoint(const AcGePoint3d& point) {
    return kvcurve::setField(this, m_base, point);
}

Acad::ErrorStatus AcDbRay::setUnitDir(const AcGeVector3d& direction) {
    return kvcurve::setNormal(this, m_direction, direction);
}

Acad::ErrorStatus AcDbRay::getStartParam(double& param) const {
    param = 0;
    return Acad::eOk;
}

// A ray runs on without end.
Acad::ErrorStatus AcDbRay::getEndParam(double&) const {
    return Acad::eNotApplicable;
}

Acad::ErrorStatus AcDbRay::getPointAtParam(double param, AcGePoint3d& point) const {
    if (!(param >= 0)) return Acad::eInvalidInput;
    point = m_base + m_direction * param;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbRay::getDistAtParam(double param, double& dist) const {
    if (!(param >= 0)) return Acad::eInvalidInput;
    dist = param;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbRay::dxfInFields(AcDbDxfFiler* filer) {
    AcDbEntity::dxfInFields(filer);
    kvcurve::readRayFields(filer, m_base, m_direction);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbRay::dxfOutFields(AcDbDxfFiler* filer) const {
    AcDbEntity::dxfOutFields(filer);
    filer->writeSubclass("AcDbRay");
    kvcurve::writeRayFields(filer, m_base, m_direction);
    return Acad::eOk;
}
