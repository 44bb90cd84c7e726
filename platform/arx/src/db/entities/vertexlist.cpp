// What the vertex-list entities share: their sub-object lists, the iterator
// over them and the vertex classes.
#include "../dbimpl.h"
#include "../dxfregistry.h"

ACRX_DEFINE_MEMBERS(AcDbVertex, AcDbEntity)
ACRX_DEFINE_MEMBERS(AcDbPolyFaceMeshVertex, AcDbVertex)
ACRX_DEFINE_MEMBERS(AcDbPolygonMeshVertex, AcDbVertex)
ACRX_DEFINE_MEMBERS(AcDb3dPolylineVertex, AcDbVertex)

AcDbSubObjectList::AcDbSubObjectList() = default;
AcDbSubObjectList::~AcDbSubObjectList() = default;

Acad::ErrorStatus AcDbSubObjectList::append(AcDbObject* owner, AcDbObject* object, AcDbObjectId& id) {
    if (!object) return Acad::eNullObjectPointer;
    if (!object->isNewObject()) return Acad::eAlreadyInDb;
    if (AcDbDatabase* db = owner->database()) {
        const Acad::ErrorStatus es = db->addAcDbObject(id, object, owner->objectId());
        if (es != Acad::eOk) return es;
    } else {
        auto stub = std::make_unique<AcDbStub>();
        stub->object.reset(object);
        id = AcDbObjectId(stub.get());
        AcDbOpenAccess::setId(object, id);
        AcDbOpenAccess::setOwner(object, owner->objectId());
        AcDbOpenAccess::open(object, AcDb::kForWrite);
        m_kept.push_back(std::move(stub));
    }
    m_ids.push_back(id);
    return Acad::eOk;
}

void AcDbSubObjectList::joinDatabase(AcDbDatabase* database, AcDbObjectId owner) {
    for (auto& stub : m_kept)
        database->impl().adoptStub(std::move(stub));
    m_kept.clear();
    // The owner's id is known only now.
    for (const AcDbObjectId& id : m_ids)
        if (id.stub()->object) AcDbOpenAccess::setOwner(id.stub()->object.get(), owner);
}

AcDbObjectIterator::AcDbObjectIterator(std::vector<AcDbObjectId> ids) : m_ids(std::move(ids)) {}
bool AcDbObjectIterator::done() const {
    return m_index < 0 || m_index >= static_cast<long>(m_ids.size());
}
void AcDbObjectIterator::start(bool atEnd) {
    m_index = atEnd ? static_cast<long>(m_ids.size()) - 1 : 0;
}
void AcDbObjectIterator::step(bool backwards, bool skipDeleted) {
    do {
        m_index += backwards ? -1 : 1;
    } while (skipDeleted && !done() && m_ids[m_index].isErased());
}
AcDbObjectId AcDbObjectIterator::objectId() const {
    return done() ? AcDbObjectId() : m_ids[m_index];
}
Acad::ErrorStatus AcDbObjectIterator::seek(AcDbObjectId id) {
    for (size_t i = 0; i < m_ids.size(); ++i)
        if (m_ids[i] == id) {
            m_index = static_cast<long>(i);
            return Acad::eOk;
        }
    return Acad::eInvalidInput;
}

Acad::ErrorStatus AcDbVertex::setPosition(const AcGePoint3d& position) {
    if (const Acad::ErrorStatus es = beginWrite(); es != Acad::eOk) return es;
    m_position = position;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbVertex::transformBy(const AcGeMatrix3d& xform) {
    if (const Acad::ErrorStatus es = beginWrite(); es != Acad::eOk) return es;
    m_position.transformBy(xform);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbVertex::dxfInFields(AcDbDxfFiler* filer) {
    AcDbEntity::dxfInFields(filer);
    acdbDxfReadPoints(filer, {{10, &m_position}});
    return Acad::eOk;
}

// Group 70 of each vertex kind, and its subclass marker.
static std::pair<int, const char*> vertexKind(const AcDbVertex* vertex) {
    if (AcDbFaceRecord::cast(vertex)) return {128, "AcDbFaceRecord"};
    if (AcDbPolyFaceMeshVertex::cast(vertex)) return {192, "AcDbPolyFaceMeshVertex"};
    if (AcDbPolygonMeshVertex::cast(vertex)) return {64, "AcDbPolygonMeshVertex"};
    const auto* v3d = AcDb3dPolylineVertex::cast(vertex);
    const AcDb::Vertex3dType type = v3d ? v3d->vertexType() : AcDb::k3dSimpleVertex;
    return {32 | (type == AcDb::k3dControlVertex ? 16
                  : type == AcDb::k3dFitVertex   ? 8
                                                 : 0),
            "AcDb3dPolylineVertex"};
}

Acad::ErrorStatus AcDb3dPolylineVertex::dxfInFields(AcDbDxfFiler* filer) {
    AcDbVertex::dxfInFields(filer);
    for (const AcDbDxfTag& tag : *filer) {
        if (tag.code != 70) continue;
        const long flags = filer->readInt(tag);
        m_type = flags & 16 ? AcDb::k3dControlVertex : flags & 8 ? AcDb::k3dFitVertex : AcDb::k3dSimpleVertex;
    }
    return Acad::eOk;
}

Acad::ErrorStatus AcDbVertex::dxfOutFields(AcDbDxfFiler* filer) const {
    AcDbEntity::dxfOutFields(filer);
    const auto [flags, marker] = vertexKind(this);
    filer->writeSubclass("AcDbVertex");
    filer->writeSubclass(marker);
    filer->writePoint(10, m_position);
    filer->writeInt(70, flags);
    return Acad::eOk;
}
