#include "dbents.h"
#include "dbfiler.h"
#include "../dxfregistry.h"

ACRX_DEFINE_MEMBERS(AcDbFace, AcDbEntity)
static const AcDbDxfKind faceKind("3DFACE", AcDbFace::desc(), []() -> AcDbEntity* { return new AcDbFace; });

AcDbFace::AcDbFace(const AcGePoint3d& p0, const AcGePoint3d& p1, const AcGePoint3d& p2, const AcGePoint3d& p3,
                   bool e0vis, bool e1vis, bool e2vis, bool e3vis)
    : m_points{p0, p1, p2, p3} {
    const bool visible[4] = {e0vis, e1vis, e2vis, e3vis};
    for (int i = 0; i < 4; ++i)
        if (!visible[i]) m_invisible |= 1u << i;
}

AcDbFace::AcDbFace(const AcGePoint3d& p0, const AcGePoint3d& p1, const AcGePoint3d& p2, bool e0vis,
                   bool e1vis, bool e2vis, bool e3vis)
    : AcDbFace(p0, p1, p2, p2, e0vis, e1vis, e2vis, e3vis) {}

Acad::ErrorStatus AcDbFace::getVertexAt(Adesk::UInt16 index, AcGePoint3d& point) const {
    if (index > 3) return Acad::eInvalidIndex;
    point = m_points[index];
    return Acad::eOk;
}

Acad::ErrorStatus AcDbFace::setVertexAt(Adesk::UInt16 index, const AcGePoint3d& point) {
    if (const Acad::ErrorStatus es = beginWrite(); es != Acad::eOk) return es;
    if (index > 3) return Acad::eInvalidIndex;
    m_points[index] = point;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbFace::isEdgeVisibleAt(Adesk::UInt16 index, Adesk::Boolean& visible) const {
    if (index > 3) return Acad::eInvalidIndex;
    visible = !(m_invisible & (1u << index));
    return Acad::eOk;
}

Acad::ErrorStatus AcDbFace::makeEdgeVisibleAt(Adesk::UInt16 index) {
    if (const Acad::ErrorStatus es = beginWrite(); es != Acad::eOk) return es;
    if (index > 3) return Acad::eInvalidIndex;
    m_invisible &= static_cast<Adesk::UInt16>(~(1u << index));
    return Acad::eOk;
}

Acad::ErrorStatus AcDbFace::makeEdgeInvisibleAt(Adesk::UInt16 index) {
    if (const Acad::ErrorStatus es = beginWrite(); es != Acad::eOk) return es;
    if (index > 3) return Acad::eInvalidIndex;
    m_invisible |= static_cast<Adesk::UInt16>(1u << index);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbFace::transformBy(const AcGeMatrix3d& xform) {
    if (const Acad::ErrorStatus es = beginWrite(); es != Acad::eOk) return es;
    for (AcGePoint3d& p : m_points)
        p.transformBy(xform);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbFace::dxfInFields(AcDbDxfFiler* filer) {
    AcDbEntity::dxfInFields(filer);
    acdbDxfReadPoints(filer,
                      {{10, &m_points[0]}, {11, &m_points[1]}, {12, &m_points[2]}, {13, &m_points[3]}});
    for (const AcDbDxfTag& tag : *filer)
        if (tag.code == 70) m_invisible = static_cast<Adesk::UInt16>(AcDbDxfFiler::toInt(tag.value) & 15);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbFace::dxfOutFields(AcDbDxfFiler* filer) const {
    AcDbEntity::dxfOutFields(filer);
    filer->writeSubclass("AcDbFace");
    for (int i = 0; i < 4; ++i)
        filer->writePoint(10 + i, m_points[i]);
    if (m_invisible) filer->writeInt(70, m_invisible);
    return Acad::eOk;
}
