#include "dbents.h"
#include "dbfiler.h"
#include "../dxfregistry.h"

ACRX_DEFINE_MEMBERS(AcDbLine, AcDbEntity)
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

Acad::ErrorStatus AcDbLine::transformBy(const AcGeMatrix3d& xform) {
    if (const Acad::ErrorStatus es = beginWrite(); es != Acad::eOk) return es;
    m_start.transformBy(xform);
    m_end.transformBy(xform);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbLine::dxfInFields(AcDbDxfFiler* filer) {
    AcDbEntity::dxfInFields(filer);
    acdbDxfReadPoints(filer, {{10, &m_start}, {11, &m_end}});
    return Acad::eOk;
}

Acad::ErrorStatus AcDbLine::dxfOutFields(AcDbDxfFiler* filer) const {
    AcDbEntity::dxfOutFields(filer);
    filer->writeSubclass("AcDbLine");
    filer->writePoint(10, m_start);
    filer->writePoint(11, m_end);
    return Acad::eOk;
}
