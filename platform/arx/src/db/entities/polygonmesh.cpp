#include "../dbimpl.h"
#include "../dxfregistry.h"

ACRX_DEFINE_MEMBERS(AcDbPolygonMesh, AcDbEntity)
static const AcDbDxfKind meshKind(
    "POLYLINE", AcDbPolygonMesh::desc(), []() -> AcDbEntity* { return new AcDbPolygonMesh; }, 16);

AcDbPolygonMesh::AcDbPolygonMesh() = default;
AcDbPolygonMesh::~AcDbPolygonMesh() = default;

AcDbPolygonMesh::AcDbPolygonMesh(AcDb::PolyMeshType type, Adesk::Int16 mSize, Adesk::Int16 nSize,
                                 const AcGePoint3dArray& vertices, bool mClosed, bool nClosed)
    : m_type(type), m_m(mSize), m_n(nSize), m_mClosed(mClosed), m_nClosed(nClosed) {
    for (int i = 0; i < vertices.length(); ++i) {
        auto* vertex = new AcDbPolygonMeshVertex(vertices[i]);
        AcDbObjectId id;
        if (m_list.append(this, vertex, id) == Acad::eOk)
            vertex->close();
        else
            delete vertex;
    }
}

Acad::ErrorStatus AcDbPolygonMesh::setPolyMeshType(AcDb::PolyMeshType type) {
    if (const Acad::ErrorStatus es = beginWrite(); es != Acad::eOk) return es;
    m_type = type;
    return Acad::eOk;
}
Acad::ErrorStatus AcDbPolygonMesh::setMSize(Adesk::Int16 m) {
    if (const Acad::ErrorStatus es = beginWrite(); es != Acad::eOk) return es;
    if (m < 2) return Acad::eInvalidInput;
    m_m = m;
    return Acad::eOk;
}
Acad::ErrorStatus AcDbPolygonMesh::setNSize(Adesk::Int16 n) {
    if (const Acad::ErrorStatus es = beginWrite(); es != Acad::eOk) return es;
    if (n < 2) return Acad::eInvalidInput;
    m_n = n;
    return Acad::eOk;
}
Acad::ErrorStatus AcDbPolygonMesh::makeMClosed() {
    if (const Acad::ErrorStatus es = beginWrite(); es != Acad::eOk) return es;
    m_mClosed = true;
    return Acad::eOk;
}
Acad::ErrorStatus AcDbPolygonMesh::makeMOpen() {
    if (const Acad::ErrorStatus es = beginWrite(); es != Acad::eOk) return es;
    m_mClosed = false;
    return Acad::eOk;
}
Acad::ErrorStatus AcDbPolygonMesh::makeNClosed() {
    if (const Acad::ErrorStatus es = beginWrite(); es != Acad::eOk) return es;
    m_nClosed = true;
    return Acad::eOk;
}
Acad::ErrorStatus AcDbPolygonMesh::makeNOpen() {
    if (const Acad::ErrorStatus es = beginWrite(); es != Acad::eOk) return es;
    m_nClosed = false;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbPolygonMesh::appendVertex(AcDbPolygonMeshVertex* vertex) {
    AcDbObjectId id;
    return appendVertex(id, vertex);
}

Acad::ErrorStatus AcDbPolygonMesh::appendVertex(AcDbObjectId& id, AcDbPolygonMeshVertex* vertex) {
    if (const Acad::ErrorStatus es = beginWrite(); es != Acad::eOk) return es;
    if (!vertex) return Acad::eNullObjectPointer;
    return m_list.append(this, vertex, id);
}

AcDbObjectIterator* AcDbPolygonMesh::vertexIterator() const {
    return new AcDbObjectIterator(m_list.ids());
}

void AcDbPolygonMesh::subObjectIds(AcDbObjectIdArray& ids) const {
    for (const AcDbObjectId& id : m_list.ids())
        ids.append(id);
}

Acad::ErrorStatus AcDbPolygonMesh::dxfInFields(AcDbDxfFiler* filer) {
    AcDbEntity::dxfInFields(filer);
    for (const AcDbDxfTag& tag : *filer) {
        const long value = AcDbDxfFiler::toInt(tag.value);
        switch (tag.code) {
        case 70:
            m_mClosed = value & 1;
            m_nClosed = value & 32;
            break;
        case 71:
            m_m = static_cast<Adesk::Int16>(value);
            break;
        case 72:
            m_n = static_cast<Adesk::Int16>(value);
            break;
        case 75:
            m_type = static_cast<AcDb::PolyMeshType>(value);
            break;
        default:
            break;
        }
    }
    return Acad::eOk;
}

Acad::ErrorStatus AcDbPolygonMesh::dxfOutFields(AcDbDxfFiler* filer) const {
    AcDbEntity::dxfOutFields(filer);
    filer->writeSubclass("AcDbPolygonMesh");
    if (filer->version() == AcDbDxfFiler::kR12) filer->writeInt(66, 1);
    filer->writePoint(10, AcGePoint3d::kOrigin);
    filer->writeInt(70, 16 | (m_mClosed ? 1 : 0) | (m_nClosed ? 32 : 0));
    filer->writeInt(71, m_m);
    filer->writeInt(72, m_n);
    if (m_type != AcDb::kSimpleMesh) filer->writeInt(75, m_type);
    return Acad::eOk;
}
