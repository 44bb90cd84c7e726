// The per-command undo of the host: what a command adds is noted, and each
// object it opens for write is copied once, before its first change. Rolling
// back puts the copies in place and takes the added objects out again. A
// command that only reads and appends (the Boolean commands) costs the copy
// of the block it appends to and of each object it erases.
#include <unordered_set>
#include <vector>

#include "dbapserv.h"
#include "dbfiler.h"
#include "dbimpl.h"
#include "dbproxy.h"
#include "dxfregistry.h"
#include "utf8.h"

namespace {

struct Saved {
    AcDbStub* stub;
    std::unique_ptr<AcDbObject> copy; // null: the kind cannot be copied
    AcDbObjectId owner;
    bool erased;
    bool modified;
};

struct Record {
    AcDbDatabase::Impl* impl = nullptr;
    int depth = 0;
    std::vector<AcDbStub*> added;
    std::vector<Saved> saved;
    std::unordered_set<const AcDbStub*> known; // added or saved
};

Record& TheRecord() {
    static Record record;
    return record;
}

bool Recording(const AcDbDatabase::Impl* impl) {
    const Record& record = TheRecord();
    return record.depth > 0 && record.impl && record.impl == impl;
}

void Forget(Record& record) {
    record.added.clear();
    record.saved.clear();
    record.known.clear();
}

std::wstring NameOf(const AcDbStub* stub, const AcDbObject* object) {
    wchar_t handle[20];
    stub->handle.getIntoAsciiBuffer(handle, 20);
    return std::wstring(object ? object->isA()->name() : L"object") + L" " + handle;
}

// The object's own DXF fields, written and read back into `to`.
bool CopyFields(const AcDbObject& from, AcDbObject& to) {
    std::string text;
    AcDbDxfFiler out(text, AcDbDxfFiler::kR2010);
    if (from.dxfOutFields(&out) != Acad::eOk) return false;
    std::vector<AcDbDxfTag> tags;
    const std::string_view view(text);
    for (size_t pos = 0; pos < view.size();) {
        const size_t codeEnd = view.find('\n', pos);
        if (codeEnd == std::string_view::npos) break;
        const size_t valueEnd = view.find('\n', codeEnd + 1);
        const size_t end = valueEnd == std::string_view::npos ? view.size() : valueEnd;
        tags.push_back({static_cast<int>(AcDbDxfFiler::toInt(view.substr(pos, codeEnd - pos))),
                        view.substr(codeEnd + 1, end - codeEnd - 1)});
        pos = end + 1;
    }
    AcDbDxfFiler in(tags.data(), tags.size(), AcDbDxfFiler::kR2010);
    return to.dxfInFields(&in) == Acad::eOk;
}

// A new, empty object of the entity's exact class.
std::unique_ptr<AcDbEntity> EmptyEntityLike(const AcDbEntity& entity) {
    const AcRxClass* cls = entity.isA();
    if (const AcDbDxfKind* kind = AcDbDxfKind::find(cls)) return std::unique_ptr<AcDbEntity>(kind->create());
    // Vertices and face records travel with their owner in DXF: no kind of their own.
    if (cls == AcDbFaceRecord::desc()) return std::make_unique<AcDbFaceRecord>();
    if (cls == AcDbPolyFaceMeshVertex::desc()) return std::make_unique<AcDbPolyFaceMeshVertex>();
    if (cls == AcDbPolygonMeshVertex::desc()) return std::make_unique<AcDbPolygonMeshVertex>();
    if (cls == AcDb3dPolylineVertex::desc()) return std::make_unique<AcDb3dPolylineVertex>();
    if (const auto* proxy = AcDbProxyEntity::cast(&entity); proxy && cls == AcDbProxyEntity::desc()) {
        auto copy = std::make_unique<AcDbProxyEntity>();
        copy->setOriginalDxfName(proxy->originalDxfName());
        return copy;
    }
    return nullptr;
}

template <class Table> std::unique_ptr<AcDbObject> CopyTable(const AcDbSymbolTable& table) {
    auto copy = std::make_unique<Table>();
    const_cast<std::vector<AcDbObjectId>&>(copy->recordIds()) = table.recordIds();
    return copy;
}

} // namespace

std::unique_ptr<AcDbObject> AcDbOpenAccess::copyForUndo(const AcDbObject& object) {
    const AcRxClass* cls = object.isA();
    if (cls == AcDbBlockTableRecord::desc()) {
        const auto& record = static_cast<const AcDbBlockTableRecord&>(object);
        auto copy = std::make_unique<AcDbBlockTableRecord>();
        copy->setName(record.nameRef().c_str());
        const_cast<std::vector<AcDbObjectId>&>(copy->entityIds()) = record.entityIds();
        copy->setOrigin(record.origin());
        return copy;
    }
    if (cls == AcDbLayerTableRecord::desc()) {
        const auto& layer = static_cast<const AcDbLayerTableRecord&>(object);
        auto copy = std::make_unique<AcDbLayerTableRecord>();
        copy->setName(layer.nameRef().c_str());
        copy->setColor(layer.color());
        copy->setIsFrozen(layer.isFrozen());
        copy->setIsLocked(layer.isLocked());
        copy->setIsOff(layer.isOff());
        copy->setLinetypeObjectId(layer.linetypeObjectId());
        return copy;
    }
    if (cls == AcDbLinetypeTableRecord::desc()) {
        auto copy = std::make_unique<AcDbLinetypeTableRecord>();
        copy->setName(static_cast<const AcDbLinetypeTableRecord&>(object).nameRef().c_str());
        return copy;
    }
    if (cls == AcDbBlockTable::desc())
        return CopyTable<AcDbBlockTable>(static_cast<const AcDbSymbolTable&>(object));
    if (cls == AcDbLayerTable::desc())
        return CopyTable<AcDbLayerTable>(static_cast<const AcDbSymbolTable&>(object));
    if (cls == AcDbLinetypeTable::desc())
        return CopyTable<AcDbLinetypeTable>(static_cast<const AcDbSymbolTable&>(object));

    const AcDbEntity* entity = AcDbEntity::cast(&object);
    if (!entity) return nullptr;
    std::unique_ptr<AcDbEntity> copy;
    // A kind that copies itself does it best: 3D solids share their SAT text.
    if (AcRxObject* clone = entity->clone()) {
        copy.reset(static_cast<AcDbEntity*>(clone));
    } else {
        copy = EmptyEntityLike(*entity);
        if (!copy || !CopyFields(*entity, *copy)) return nullptr;
    }
    *copy->m_props = *entity->m_props;
    // The sub-objects stay where they are; the owner's list of them is copied.
    AcDbSubObjectList* list = nullptr;
    AcDbSubObjectList* copyList = nullptr;
    if (auto* mesh = AcDbPolyFaceMesh::cast(entity)) {
        auto* meshCopy = static_cast<AcDbPolyFaceMesh*>(copy.get());
        meshCopy->m_numVertices = mesh->m_numVertices;
        meshCopy->m_numFaces = mesh->m_numFaces;
        list = &mesh->subObjects();
        copyList = &meshCopy->subObjects();
    } else if (auto* grid = AcDbPolygonMesh::cast(entity)) {
        list = &grid->subObjects();
        copyList = &static_cast<AcDbPolygonMesh*>(copy.get())->subObjects();
    } else if (auto* polyline = AcDb3dPolyline::cast(entity)) {
        list = &polyline->subObjects();
        copyList = &static_cast<AcDb3dPolyline*>(copy.get())->subObjects();
    }
    if (list) copyList->m_ids = list->m_ids;
    return copy;
}

void AcDbOpenAccess::restore(AcDbStub* stub, std::unique_ptr<AcDbObject> copy, AcDbObjectId owner,
                             bool modified) {
    copy->m_id = AcDbObjectId(stub);
    copy->m_ownerId = owner;
    copy->m_modified = modified;
    closeAll(copy.get());
    stub->object = std::move(copy);
}

namespace acdbUndo {

void begin(AcDbDatabase* database) {
    Record& record = TheRecord();
    if (record.depth++ > 0) return;
    Forget(record);
    record.impl = database ? &database->impl() : nullptr;
}

void end() {
    Record& record = TheRecord();
    if (record.depth == 0 || --record.depth > 0) return;
    Forget(record);
    record.impl = nullptr;
}

void noteAdded(AcDbDatabase::Impl* impl, AcDbStub* stub) {
    if (!Recording(impl)) return;
    Record& record = TheRecord();
    record.added.push_back(stub);
    record.known.insert(stub);
}

void noteWriting(AcDbObject* object, bool wasModified) {
    AcDbStub* stub = object->objectId().stub();
    if (!stub || !stub->database || !Recording(&stub->database->impl())) return;
    Record& record = TheRecord();
    if (!record.known.insert(stub).second) return;
    record.saved.push_back(
        {stub, AcDbOpenAccess::copyForUndo(*object), object->ownerId(), stub->erased, wasModified});
}

void noteGone(AcDbDatabase::Impl* impl) {
    Record& record = TheRecord();
    if (record.impl != impl) return;
    // The drawing was replaced (OPEN): there is nothing to go back to.
    Forget(record);
    record.impl = nullptr;
}

bool rollBack(std::wstring& problem) {
    Record& record = TheRecord();
    AcDbDatabase::Impl* impl = record.impl;
    if (!impl) return true;
    // Copies first: the owners' lists lose the added objects with them.
    for (auto it = record.saved.rbegin(); it != record.saved.rend(); ++it) {
        if (!it->copy) {
            problem += (problem.empty() ? L"" : L", ") + NameOf(it->stub, it->stub->object.get());
            continue;
        }
        AcDbOpenAccess::restore(it->stub, std::move(it->copy), it->owner, it->modified);
        it->stub->erased = it->erased;
    }
    // An added object is gone for good, as if erased and purged; its handle
    // is not given again.
    for (auto it = record.added.rbegin(); it != record.added.rend(); ++it) {
        (*it)->object.reset();
        (*it)->erased = true;
    }
    // Whatever the command left open is closed: the next one must open it.
    for (const auto& stub : impl->stubs)
        if (stub->object) AcDbOpenAccess::closeAll(stub->object.get());
    Forget(record);
    return problem.empty();
}

} // namespace acdbUndo

bool acdbCopyDxfFields(const AcDbObject& from, AcDbObject& to) {
    return CopyFields(from, to);
}

std::unique_ptr<AcDbEntity> acdbEmptyEntityLike(const AcDbEntity& entity) {
    return EmptyEntityLike(entity);
}
