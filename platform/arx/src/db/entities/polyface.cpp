#include "../dbimpl.h"
#include "../dxfregistry.h"

ACRX_DEFINE_MEMBERS(AcDbPolyFaceMesh, AcDbEntity)
ACRX_DEFINE_MEMBERS(AcDbFaceRecord, AcDbVertex)
static const AcDbDxfKind polyfaceKind(
    "POLYLINE", AcDbPolyFaceMesh::desc(), []() -> AcDbEntity* { return new AcDbPolyFaceMesh; }, 64);

AcDbFaceRecord::AcDbFaceRecord(Adesk::Int16 v0, Adesk::Int16 v1, Adesk::Int16 v2, Adesk::Int16 v3)
    : m_vertices{v0, v1, v2, v3} {}

Acad::ErrorStatus AcDbFaceRecord::getVertexAt(Adesk::UInt16 faceIndex, Adesk::Int16& vertexIndex) const {
    if (faceIndex > 3) return Acad::eInvalidIndex;
    vertexIndex = m_vertices[faceIndex];
    return Acad::eOk;
}

Acad::ErrorStatus AcDbFaceRecord::setVertexAt(Adesk::UInt16 faceIndex, Adesk::Int16 vertexIndex) {
    if (const Acad::ErrorStatus es = beginWrite(); es != Acad::eOk) return es;
    if (faceIndex > 3) return Acad::eInvalidIndex;
    m_vertices[faceIndex] = vertexIndex;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbFaceRecord::isEdgeVisibleAt(Adesk::UInt16 faceIndex, Adesk::Boolean& visible) const {
    if (faceIndex > 3) return Acad::eInvalidIndex;
    visible = m_vertices[faceIndex] >= 0;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbFaceRecord::makeEdgeVisibleAt(Adesk::UInt16 faceIndex) {
    if (const Acad::ErrorStatus es = beginWrite(); es != Acad::eOk) return es;
    if (faceIndex > 3) return Acad::eInvalidIndex;
    if (m_vertices[faceIndex] < 0) m_vertices[faceIndex] = static_cast<Adesk::Int16>(-m_vertices[faceIndex]);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbFaceRecord::makeEdgeInvisibleAt(Adesk::UInt16 faceIndex) {
    if (const Acad::ErrorStatus es = beginWrite(); es != Acad::eOk) return es;
    if (faceIndex > 3) return Acad::eInvalidIndex;
    if (m_vertices[faceIndex] > 0) m_vertices[faceIndex] = static_cast<Adesk::Int16>(-m_vertices[faceIndex]);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbFaceRecord::dxfInFields(AcDbDxfFiler* filer) {
    AcDbEntity::dxfInFields(filer);
    for (const AcDbDxfTag& tag : *filer)
        if (tag.code >= 71 && tag.code <= 74)
            m_vertices[tag.code - 71] = static_cast<Adesk::Int16>(AcDbDxfFiler::toInt(tag.value));
    return Acad::eOk;
}

Acad::ErrorStatus AcDbFaceRecord::dxfOutFields(AcDbDxfFiler* filer) const {
    AcDbVertex::dxfOutFields(filer);
    for (int i = 0; i < 4; ++i)
        if (m_vertices[i] != 0 || i < 3) filer->writeInt(71 + i, m_vertices[i]);
    return Acad::eOk;
}

AcDbPolyFaceMesh::AcDbPolyFaceMesh() = default;
AcDbPolyFaceMesh::~AcDbPolyFaceMesh() = default;

Acad::ErrorStatus AcDbPolyFaceMesh::appendVertex(AcDbPolyFaceMeshVertex* vertex) {
    AcDbObjectId id;
    return appendVertex(id, vertex);
}

Acad::ErrorStatus AcDbPolyFaceMesh::appendVertex(AcDbObjectId& id, AcDbPolyFaceMeshVertex* vertex) {
    if (const Acad::ErrorStatus es = beginWrite(); es != Acad::eOk) return es;
    if (!vertex) return Acad::eNullObjectPointer;
    if (m_numFaces > 0) return Acad::eVertexAfterFace;
    if (m_numVertices >= kMaxVertices) return Acad::eInvalidMeshVertexIndex;
    const Acad::ErrorStatus es = m_list.append(this, vertex, id);
    if (es == Acad::eOk) ++m_numVertices;
    return es;
}

Acad::ErrorStatus AcDbPolyFaceMesh::appendFaceRecord(AcDbFaceRecord* face) {
    AcDbObjectId id;
    return appendFaceRecord(id, face);
}

Acad::ErrorStatus AcDbPolyFaceMesh::appendFaceRecord(AcDbObjectId& id, AcDbFaceRecord* face) {
    if (const Acad::ErrorStatus es = beginWrite(); es != Acad::eOk) return es;
    if (!face) return Acad::eNullObjectPointer;
    if (m_numFaces >= kMaxFaces) return Acad::eInvalidMeshVertexIndex;
    return appendFace(id, face);
}

Acad::ErrorStatus AcDbPolyFaceMesh::appendFace(AcDbObjectId& id, AcDbFaceRecord* face) {
    for (Adesk::UInt16 i = 0; i < 4; ++i) {
        Adesk::Int16 v = 0;
        face->getVertexAt(i, v);
        const int number = v < 0 ? -v : v;
        if (number > m_numVertices) return Acad::eInvalidFaceVertexIndex;
    }
    const Acad::ErrorStatus es = m_list.append(this, face, id);
    if (es == Acad::eOk) ++m_numFaces;
    return es;
}

Acad::ErrorStatus AcDbOpenAccess::appendFaceRecordAsRead(AcDbPolyFaceMesh* mesh, AcDbFaceRecord* face) {
    if (const Acad::ErrorStatus es = mesh->beginWrite(); es != Acad::eOk) return es;
    AcDbObjectId id;
    return mesh->appendFace(id, face);
}

AcDbObjectIterator* AcDbPolyFaceMesh::vertexIterator() const {
    return new AcDbObjectIterator(m_list.ids());
}

void AcDbPolyFaceMesh::subObjectIds(AcDbObjectIdArray& ids) const {
    for (const AcDbObjectId& id : m_list.ids())
        ids.append(id);
}

Acad::ErrorStatus AcDbPolyFaceMesh::dxfInFields(AcDbDxfFiler* filer) {
    return AcDbEntity::dxfInFields(filer);
}

Acad::ErrorStatus AcDbPolyFaceMesh::dxfOutFields(AcDbDxfFiler* filer) const {
    AcDbEntity::dxfOutFields(filer);
    filer->writeSubclass("AcDbPolyFaceMesh");
    if (filer->version() == AcDbDxfFiler::kR12) filer->writeInt(66, 1);
    filer->writePoint(10, AcGePoint3d::kOrigin);
    filer->writeInt(70, 64);
    filer->writeInt(71, m_numVertices);
    filer->writeInt(72, m_numFaces);
    return Acad::eOk;
}
