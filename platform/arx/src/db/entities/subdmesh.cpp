#include "dbsubd.h"
#include "../dxfregistry.h"

ACRX_DEFINE_MEMBERS(AcDbSubDMesh, AcDbEntity)
static const AcDbDxfKind subdKind("MESH", AcDbSubDMesh::desc(),
                                  [] { return static_cast<AcDbEntity*>(new AcDbSubDMesh); });

AcDbSubDMesh::AcDbSubDMesh() = default;
AcDbSubDMesh::~AcDbSubDMesh() = default;

Acad::ErrorStatus AcDbSubDMesh::setSubDMesh(const AcGePoint3dArray& vertices,
                                            const AcArray<Adesk::Int32>& faces, int level) {
    if (const Acad::ErrorStatus es = beginWrite(); es != Acad::eOk) return es;
    for (int i = 0; i < faces.length();) {
        const int count = faces[i];
        if (count < 3 || i + count >= faces.length()) return Acad::eInvalidInput;
        for (int k = 1; k <= count; ++k)
            if (faces[i + k] < 0 || faces[i + k] >= vertices.length()) return Acad::eInvalidInput;
        i += count + 1;
    }
    if (level < 0) return Acad::eInvalidInput;
    m_vertices = vertices;
    m_faces = faces;
    m_level = level;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbSubDMesh::getVertices(AcGePoint3dArray& vertices) const {
    vertices = m_vertices;
    return Acad::eOk;
}
Acad::ErrorStatus AcDbSubDMesh::getFaceArray(AcArray<Adesk::Int32>& faces) const {
    faces = m_faces;
    return Acad::eOk;
}
Acad::ErrorStatus AcDbSubDMesh::numOfVertices(int& count) const {
    count = m_vertices.length();
    return Acad::eOk;
}
Acad::ErrorStatus AcDbSubDMesh::numOfFaces(int& count) const {
    count = 0;
    for (int i = 0; i < m_faces.length(); i += m_faces[i] + 1)
        ++count;
    return Acad::eOk;
}
Acad::ErrorStatus AcDbSubDMesh::subdLevel(int& level) const {
    level = m_level;
    return Acad::eOk;
}

// DXF MESH: 71 version, 72 blend crease, 91 level, 92 vertex count and the
// vertices as 10s, 93 face-list size and the list as 90s, then edges (94),
// creases (95) and overrides (90), which this kind writes empty.
Acad::ErrorStatus AcDbSubDMesh::dxfInFields(AcDbDxfFiler* filer) {
    AcDbEntity::dxfInFields(filer);
    m_vertices.removeAll();
    m_faces.removeAll();
    enum { kNone, kVertices, kFaces, kDone } state = kNone;
    long remaining = 0;
    for (size_t i = 0; i < filer->size(); ++i) {
        const AcDbDxfTag& tag = filer->at(i);
        if (state == kVertices && tag.code == 10 && remaining > 0 && i + 2 < filer->size()) {
            m_vertices.append(AcGePoint3d(AcDbDxfFiler::toDouble(tag.value),
                                          AcDbDxfFiler::toDouble(filer->at(i + 1).value),
                                          AcDbDxfFiler::toDouble(filer->at(i + 2).value)));
            i += 2;
            if (--remaining == 0) state = kNone;
        } else if (state == kFaces && tag.code == 90 && remaining > 0) {
            m_faces.append(static_cast<Adesk::Int32>(AcDbDxfFiler::toInt(tag.value)));
            if (--remaining == 0) state = kDone;
        } else if (state != kDone && tag.code == 91) {
            m_level = static_cast<int>(AcDbDxfFiler::toInt(tag.value));
        } else if (state != kDone && tag.code == 92) {
            remaining = AcDbDxfFiler::toInt(tag.value);
            state = remaining > 0 ? kVertices : kNone;
        } else if (state != kDone && tag.code == 93) {
            remaining = AcDbDxfFiler::toInt(tag.value);
            state = remaining > 0 ? kFaces : kDone;
        }
    }
    return Acad::eOk;
}

Acad::ErrorStatus AcDbSubDMesh::dxfOutFields(AcDbDxfFiler* filer) const {
    AcDbEntity::dxfOutFields(filer);
    filer->writeSubclass("AcDbSubDMesh");
    filer->writeInt(71, 2);
    filer->writeInt(72, 0);
    filer->writeInt(91, m_level);
    filer->writeInt(92, m_vertices.length());
    for (int i = 0; i < m_vertices.length(); ++i)
        filer->writePoint(10, m_vertices[i]);
    filer->writeInt(93, m_faces.length());
    for (int i = 0; i < m_faces.length(); ++i)
        filer->writeInt(90, m_faces[i]);
    filer->writeInt(94, 0);
    filer->writeInt(95, 0);
    filer->writeInt(90, 0);
    return Acad::eOk;
}
