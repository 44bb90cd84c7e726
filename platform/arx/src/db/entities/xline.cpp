#include <cmath>

#include "dbxline.h"
#include "dbfiler.h"
#include "curve_path.h"
#include "../dxfregistry.h"

ACRX_DEFINE_MEMBERS(AcDbXline, AcDbCurve)
static const AcDbDxfKind xlineKind("XLINE", AcDbXline::desc(), []() -> AcDbEntity* { return new AcDbXline; });

Acad::ErrorStatus AcDbXline::setBasePoint(const AcGePoint3d& point) {
    return kvcurve::setField(this, m_base, point);
}

Acad::ErrorStatus AcDbXline::setUnitDir(const AcGeVector3d& direction) {
    return kvcurve::setNormal(this, m_direction, direction);
}

// A construction line has neither a start nor an end.
Acad::ErrorStatus AcDbXline::getStartParam(double&) const {
    return Acad::eNotApplicable;
}

Acad::ErrorStatus AcDbXline::getEndParam(double&) const {
    return Acad::eNotApplicable;
}

Acad::ErrorStatus AcDbXline::getPointAtParam(double param, AcGePoint3d& point) const {
    if (!std::isfinite(param)) return Acad::eInvalidInput;
    point = m_base + m_direction * param;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbXline::dxfInFields(AcDbDxfFiler* filer) {
    AcDbEntity::dxfInFields(filer);
    kvcurve::readRayFields(filer, m_base, m_direction);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbXline::dxfOutFields(AcDbDxfFiler* filer) const {
    AcDbEntity::dxfOutFields(filer);
    filer->writeSubclass("AcDbXline");
    kvcurve::writeRayFields(filer, m_base, m_direction);
    return Acad::eOk;
}
