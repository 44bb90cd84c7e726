#include "dbents.h"
#include "dbfiler.h"
#include "../dxfregistry.h"

ACRX_DEFINE_MEMBERS(AcDbPoint, AcDbEntity)
static const AcDbDxfKind pointKind("POINT", AcDbPoint::desc(), []() -> AcDbEntity* { return new AcDbPoint; });

Acad::ErrorStatus AcDbPoint::setPosition(const AcGePoint3d& position) {
    if (const Acad::ErrorStatus es = beginWrite(); es != Acad::eOk) return es;
    m_position = position;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbPoint::transformBy(const AcGeMatrix3d& xform) {
    if (const Acad::ErrorStatus es = beginWrite(); es != Acad::eOk) return es;
    m_position.transformBy(xform);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbPoint::dxfInFields(AcDbDxfFiler* filer) {
    AcDbEntity::dxfInFields(filer);
    acdbDxfReadPoints(filer, {{10, &m_position}});
    return Acad::eOk;
}

Acad::ErrorStatus AcDbPoint::dxfOutFields(AcDbDxfFiler* filer) const {
    AcDbEntity::dxfOutFields(filer);
    filer->writeSubclass("AcDbPoint");
    filer->writePoint(10, m_position);
    return Acad::eOk;
}
