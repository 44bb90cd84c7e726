#include "dbents.h"
#include "dbfiler.h"
#include "../dxfregistry.h"

ACRX_DEFINE_MEMBERS(AcDbSolid, AcDbEntity)
static const AcDbDxfKind solidKind("SOLID", AcDbSolid::desc(), []() -> AcDbEntity* { return new AcDbSolid; });

AcDbSolid::AcDbSolid(const AcGePoint3d& p0, const AcGePoint3d& p1, const AcGePoint3d& p2,
                     const AcGePoint3d& p3)
    : m_points{p0, p1, p2, p3} {}
AcDbSolid::AcDbSolid(const AcGePoint3d& p0, const AcGePoint3d& p1, const AcGePoint3d& p2)
    : m_points{p0, p1, p2, p2} {}

Acad::ErrorStatus AcDbSolid::getPointAt(Adesk::UInt16 index, AcGePoint3d& point) const {
    if (index > 3) return Acad::eInvalidIndex;
    point = m_points[index];
    return Acad::eOk;
}

Acad::ErrorStatus AcDbSolid::setPointAt(Adesk::UInt16 index, const AcGePoint3d& point) {
    if (const Acad::ErrorStatus es = beginWrite(); es != Acad::eOk) return es;
    if (index > 3) return Acad::eInvalidIndex;
    m_points[index] = point;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbSolid::setThickness(double thickness) {
    if (const Acad::ErrorStatus es = beginWrite(); es != Acad::eOk) return es;
    m_thickness = thickness;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbSolid::transformBy(const AcGeMatrix3d& xform) {
    if (const Acad::ErrorStatus es = beginWrite(); es != Acad::eOk) return es;
    for (AcGePoint3d& p : m_points)
        p.transformBy(xform);
    m_normal.transformBy(xform).normalize();
    return Acad::eOk;
}

Acad::ErrorStatus AcDbSolid::dxfInFields(AcDbDxfFiler* filer) {
    AcDbEntity::dxfInFields(filer);
    AcGePoint3d normal(0, 0, 1);
    acdbDxfReadPoints(
        filer,
        {{10, &m_points[0]}, {11, &m_points[1]}, {12, &m_points[2]}, {13, &m_points[3]}, {210, &normal}});
    m_normal = normal.asVector();
    for (const AcDbDxfTag& tag : *filer)
        if (tag.code == 39) m_thickness = AcDbDxfFiler::toDouble(tag.value);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbSolid::dxfOutFields(AcDbDxfFiler* filer) const {
    AcDbEntity::dxfOutFields(filer);
    filer->writeSubclass("AcDbTrace");
    for (int i = 0; i < 4; ++i)
        filer->writePoint(10 + i, m_points[i]);
    if (m_thickness != 0) filer->writeDouble(39, m_thickness);
    if (m_normal != AcGeVector3d::kZAxis)
        filer->writePoint(210, AcGePoint3d(m_normal.x, m_normal.y, m_normal.z));
    return Acad::eOk;
}
