#include <cmath>

#include "dbents.h"
#include "dbfiler.h"
#include "curve_path.h"
#include "../dxfregistry.h"

ACRX_DEFINE_MEMBERS(AcDbLine, AcDbCurve)
static const AcDbDxfKind lineKind("LINE", AcDbLine::desc(), []() -> AcDbEntity* { return new AcDbLine; });

Acad::ErrorStatus AcDbLine::setStartPoint(const AcGePoint3d& point) {
    if (const Acad::ErrorStatus es = beginWrite(); es != Acad::eOk) return es;
    m_start = point;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbLine::setEndPoint(const AcGePoint3d& point) {
    if (const Acad::ErrorStatus es = beginWrite(); es != Acad::eOk) return es;
    m_end = point;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbLine::setThickness(double thickness) {
    return kvcurve::setField(this, m_thickness, thickness, std::isfinite(thickness));
}

Acad::ErrorStatus AcDbLine::setNormal(const AcGeVector3d& normal) {
    return kvcurve::setNormal(this, m_normal, normal);
}

Acad::ErrorStatus AcDbLine::transformBy(const AcGeMatrix3d& xform) {
    if (const Acad::ErrorStatus es = beginWrite(); es != Acad::eOk) return es;
    m_start.transformBy(xform);
    m_end.transformBy(xform);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbLine::getStartParam(double& param) const {
    param = 0;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbLine::getEndParam(double& param) const {
    param = m_start.distanceTo(m_end);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbLine::getPointAtParam(double param, AcGePoint3d& point) const {
    if (const Acad::ErrorStatus es = checkParam(param); es != Acad::eOk) return es;
    const double length = m_start.distanceTo(m_end);
    point = length > 0 ? m_start + (m_end - m_start) * (param / length) : m_start;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbLine::getDistAtParam(double param, double& dist) const {
    if (const Acad::ErrorStatus es = checkParam(param); es != Acad::eOk) return es;
    dist = param;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbLine::dxfInFields(AcDbDxfFiler* filer) {
    AcDbEntity::dxfInFields(filer);
    acdbDxfReadPoints(filer, {{10, &m_start}, {11, &m_end}});
    for (const AcDbDxfTag& tag : *filer)
        if (tag.code == 39) m_thickness = filer->readDouble(tag);
    m_normal = kvcurve::readNormal(filer);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbLine::dxfOutFields(AcDbDxfFiler* filer) const {
    AcDbEntity::dxfOutFields(filer);
    filer->writeSubclass("AcDbLine");
    if (m_thickness != 0) filer->writeDouble(39, m_thickness);
    filer->writePoint(10, m_start);
    filer->writePoint(11, m_end);
    kvcurve::writeNormal(filer, m_normal);
    return Acad::eOk;
}
