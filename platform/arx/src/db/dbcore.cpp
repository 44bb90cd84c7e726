#include <algorithm>
#include <cwctype>

#include "dbapserv.h"
#include "kvdrawing.h"
#include "dbimpl.h"
#include "../dxf/dxfsource.h"

const AcDbObjectId AcDbObjectId::kNull;
const AcDbFullSubentPath AcDbFullSubentPath::kNull;

AcDbHandle::AcDbHandle(const ACHAR* hex) {
    uint64_t value = 0;
    if (!hex || !*hex) return;
    for (const ACHAR* p = hex; *p; ++p) {
        const wchar_t c = static_cast<wchar_t>(std::towupper(*p));
        int digit;
        if (c >= L'0' && c <= L'9')
            digit = c - L'0';
        else if (c >= L'A' && c <= L'F')
            digit = c - L'A' + 10;
        else
            return;
        if (value >> 60) return;
        value = value << 4 | static_cast<uint64_t>(digit);
    }
    m_value = value;
}

bool AcDbHandle::getIntoAsciiBuffer(ACHAR* buffer, size_t bufferLength) const {
    ACHAR digits[17];
    int n = 0;
    uint64_t v = m_value;
    do {
        digits[n++] = L"0123456789ABCDEF"[v & 15];
        v >>= 4;
    } while (v);
    if (bufferLength < static_cast<size_t>(n) + 1) return false;
    for (int i = 0; i < n; ++i)
        buffer[i] = digits[n - 1 - i];
    buffer[n] = 0;
    return true;
}

bool AcDbObjectId::isErased() const {
    return m_stub && m_stub->erased;
}
AcDbDatabase* AcDbObjectId::database() const {
    return m_stub ? m_stub->database : nullptr;
}
AcDbHandle AcDbObjectId::handle() const {
    return m_stub ? m_stub->handle : AcDbHandle();
}
AcDbObjectId& AcDbObjectId::setFromOldId(int64_t oldId) {
    m_stub = reinterpret_cast<AcDbStub*>(oldId);
    return *this;
}

bool acdbNamesEqual(const std::wstring& a, const std::wstring& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](wchar_t x, wchar_t y) {
               return std::towupper(x) == std::towupper(y);
           });
}

// ---------------------------------------------------------------- objects

ACRX_DEFINE_MEMBERS(AcDbObject, AcRxObject)

AcDbObject::AcDbObject() = default;
AcDbObject::~AcDbObject() = default;

Acad::ErrorStatus AcDbObject::setOwnerId(AcDbObjectId owner) {
    if (const Acad::ErrorStatus es = assertWriteEnabled(); es != Acad::eOk) return es;
    m_ownerId = owner;
    return Acad::eOk;
}

AcDbHandle AcDbObject::getDbHandle() const {
    return m_id.handle();
}
AcDbDatabase* AcDbObject::database() const {
    return m_id.database();
}
bool AcDbObject::isErased() const {
    return m_id.isErased();
}

Acad::ErrorStatus AcDbObject::assertReadEnabled() const {
    return isReadEnabled() || isNewObject() ? Acad::eOk : Acad::eNotOpenForRead;
}

Acad::ErrorStatus AcDbObject::assertWriteEnabled() {
    if (!isNewObject() && !m_writer) return Acad::eNotOpenForWrite;
    m_modified = true;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbObject::erase(bool erasing) {
    if (isNewObject()) return Acad::eNotInDatabase;
    if (!m_writer) return Acad::eNotOpenForWrite;
    AcDbStub* stub = m_id.stub();
    if (erasing && stub->erased) return Acad::eWasErased;
    stub->erased = erasing;
    m_modified = true;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbObject::close() {
    if (isNewObject()) return Acad::eOk; // the caller still owns it
    if (m_writer) {
        m_writer = false;
        // A changed sub-object changes its owner's record too.
        if (m_modified && !m_ownerId.isNull() && m_ownerId.stub()->object) {
            AcDbObject* owner = m_ownerId.stub()->object.get();
            if (dynamic_cast<AcDbEntity*>(owner) && dynamic_cast<AcDbEntity*>(this) && !owner->m_modified) {
                acdbUndo::noteWriting(owner, false);
                owner->m_modified = true;
            }
        }
        return Acad::eOk;
    }
    if (m_readers > 0) {
        --m_readers;
        return Acad::eOk;
    }
    return Acad::eNotOpenForRead;
}

Acad::ErrorStatus AcDbObject::upgradeOpen() {
    if (m_writer) return Acad::eWasOpenForWrite;
    if (m_readers != 1) return m_readers == 0 ? Acad::eNotOpenForRead : Acad::eHadMultipleReaders;
    acdbUndo::noteWriting(this, m_modified);
    m_readers = 0;
    m_writer = true;
    m_modified = true;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbObject::downgradeOpen() {
    if (!m_writer) return Acad::eNotOpenForWrite;
    m_writer = false;
    m_readers = 1;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbObject::dxfInFields(AcDbDxfFiler*) {
    return Acad::eOk;
}
Acad::ErrorStatus AcDbObject::dxfOutFields(AcDbDxfFiler*) const {
    return Acad::eOk;
}
void AcDbObject::subObjectIds(AcDbObjectIdArray&) const {}

Acad::ErrorStatus AcDbOpenAccess::open(AcDbObject* object, AcDb::OpenMode mode) {
    if (object->m_writer) return Acad::eWasOpenForWrite;
    if (mode == AcDb::kForWrite) {
        if (object->m_readers > 0) return Acad::eWasOpenForRead;
        const bool wasModified = object->m_modified;
        object->m_writer = true;
        // Open, and not yet changed: the undo copies it as it is.
        acdbUndo::noteWriting(object, wasModified);
        object->m_modified = true;
        return Acad::eOk;
    }
    if (mode == AcDb::kForNotify) return Acad::eNotApplicable;
    if (object->m_readers >= 256) return Acad::eAtMaxReaders;
    ++object->m_readers;
    return Acad::eOk;
}

Acad::ErrorStatus acdbOpenObject(AcDbObject*& object, AcDbObjectId id, const AcRxClass* wanted,
                                 AcDb::OpenMode mode, bool openErased) {
    object = nullptr;
    AcDbStub* stub = id.stub();
    if (!stub) return Acad::eNullObjectId;
    if (!stub->object) return Acad::ePermanentlyErased;
    if (stub->erased && !openErased) return Acad::eWasErased;
    AcDbObject* candidate = stub->object.get();
    if (wanted && !candidate->isKindOf(wanted)) return Acad::eNotThatKindOfClass;
    const Acad::ErrorStatus es = AcDbOpenAccess::open(candidate, mode);
    if (es == Acad::eOk) object = candidate;
    return es;
}

Acad::ErrorStatus acdbOpenAcDbObject(AcDbObject*& object, AcDbObjectId id, AcDb::OpenMode mode,
                                     bool openErased) {
    return acdbOpenObject(object, id, nullptr, mode, openErased);
}

Acad::ErrorStatus acdbOpenAcDbEntity(AcDbEntity*& entity, AcDbObjectId id, AcDb::OpenMode mode,
                                     bool openErased) {
    return acdbOpenObject(entity, id, mode, openErased);
}

Acad::ErrorStatus acdbGetAdsName(ads_name name, AcDbObjectId id) {
    if (id.isNull()) return Acad::eNullObjectId;
    name[0] = id.asOldId();
    name[1] = 0;
    return Acad::eOk;
}

Acad::ErrorStatus acdbGetObjectId(AcDbObjectId& id, const ads_name name) {
    if (name[0] == 0) return Acad::eInvalidAdsName;
    id.setFromOldId(name[0]);
    return Acad::eOk;
}

void acutDelString(ACHAR*& text) {
    delete[] text;
    text = nullptr;
}

// ---------------------------------------------------------------- database

AcDbStub* AcDbDatabase::Impl::newStub(AcDbHandle handle) {
    auto stub = std::make_unique<AcDbStub>();
    stub->database = self;
    if (handle.isNull()) handle = pendingHandle;
    pendingHandle = AcDbHandle();
    if (handle.isNull() || byHandle.count(handle.value()))
        handle = AcDbHandle(handseed++);
    else if (handle.value() >= handseed)
        handseed = handle.value() + 1;
    stub->handle = handle;
    byHandle[handle.value()] = stub.get();
    stubs.push_back(std::move(stub));
    acdbUndo::noteAdded(this, stubs.back().get());
    return stubs.back().get();
}

void AcDbDatabase::Impl::adoptStub(std::unique_ptr<AcDbStub> stub) {
    stub->database = self;
    stub->handle = AcDbHandle(handseed++);
    byHandle[stub->handle.value()] = stub.get();
    stubs.push_back(std::move(stub));
    acdbUndo::noteAdded(this, stubs.back().get());
}

static AcDbSubObjectList* subObjectListOf(AcDbObject* object) {
    if (auto* p = AcDbPolyFaceMesh::cast(object)) return &p->subObjects();
    if (auto* p = AcDbPolygonMesh::cast(object)) return &p->subObjects();
    if (auto* p = AcDb3dPolyline::cast(object)) return &p->subObjects();
    if (auto* p = AcDb2dPolyline::cast(object)) return &p->subObjects();
    return nullptr;
}

AcDbObjectId AcDbDatabase::Impl::addObject(std::unique_ptr<AcDbObject> object, AcDbObjectId owner,
                                           AcDbHandle handle) {
    AcDbStub* stub = newStub(handle);
    AcDbObject* raw = object.get();
    stub->object = std::move(object);
    const AcDbObjectId id(stub);
    AcDbOpenAccess::setId(raw, id);
    AcDbOpenAccess::setOwner(raw, owner);
    if (AcDbSubObjectList* list = subObjectListOf(raw)) list->joinDatabase(self, id);
    return id;
}

template <class Table, class Record>
static AcDbObjectId addRecord(AcDbDatabase::Impl& impl, AcDbObjectId tableId, const wchar_t* name) {
    auto record = std::make_unique<Record>();
    record->setName(name);
    Record* raw = record.get();
    const AcDbObjectId id = impl.addObject(std::move(record), tableId);
    AcDbOpenAccess::clearModified(raw);
    auto* table = static_cast<Table*>(tableId.stub()->object.get());
    const_cast<std::vector<AcDbObjectId>&>(table->recordIds()).push_back(id);
    return id;
}

void AcDbDatabase::Impl::buildDefault() {
    // As in the host's new drawings, entities start above the low handles,
    // so that typed handles rarely read as selection keywords ("A").
    handseed = 0x20;
    blockTable = addObject(std::make_unique<AcDbBlockTable>(), AcDbObjectId());
    layerTable = addObject(std::make_unique<AcDbLayerTable>(), AcDbObjectId());
    linetypeTable = addObject(std::make_unique<AcDbLinetypeTable>(), AcDbObjectId());
    addRecord<AcDbLinetypeTable, AcDbLinetypeTableRecord>(*this, linetypeTable, L"ByBlock");
    addRecord<AcDbLinetypeTable, AcDbLinetypeTableRecord>(*this, linetypeTable, L"ByLayer");
    const AcDbObjectId continuous =
        addRecord<AcDbLinetypeTable, AcDbLinetypeTableRecord>(*this, linetypeTable, L"Continuous");
    layerZero = addRecord<AcDbLayerTable, AcDbLayerTableRecord>(*this, layerTable, L"0");
    AcDbLayerTableRecord* zero = nullptr;
    if (acdbOpenObject(zero, layerZero, AcDb::kForWrite) == Acad::eOk) {
        zero->setLinetypeObjectId(continuous);
        zero->close();
        AcDbOpenAccess::clearModified(zero);
    }
    modelSpace = addRecord<AcDbBlockTable, AcDbBlockTableRecord>(*this, blockTable, ACDB_MODEL_SPACE);
    paperSpace = addRecord<AcDbBlockTable, AcDbBlockTableRecord>(*this, blockTable, ACDB_PAPER_SPACE);
}

AcDbDatabase::AcDbDatabase(bool buildDefaultDrawing) : m_impl(std::make_unique<Impl>()) {
    m_impl->self = this;
    if (buildDefaultDrawing) m_impl->buildDefault();
}

AcDbDatabase::~AcDbDatabase() {
    acdbUndo::noteGone(m_impl.get());
    if (acdbHostApplicationServices()->m_working == this)
        acdbHostApplicationServices()->setWorkingDatabase(nullptr);
}

template <class T> static Acad::ErrorStatus openTable(T*& table, AcDbObjectId id, AcDb::OpenMode mode) {
    table = nullptr;
    if (id.isNull()) return Acad::eMissingSymbolTable;
    return acdbOpenObject(table, id, mode);
}

Acad::ErrorStatus AcDbDatabase::getBlockTable(AcDbBlockTable*& table, AcDb::OpenMode mode) {
    return openTable(table, m_impl->blockTable, mode);
}
Acad::ErrorStatus AcDbDatabase::getLayerTable(AcDbLayerTable*& table, AcDb::OpenMode mode) {
    return openTable(table, m_impl->layerTable, mode);
}
Acad::ErrorStatus AcDbDatabase::getLinetypeTable(AcDbLinetypeTable*& table, AcDb::OpenMode mode) {
    return openTable(table, m_impl->linetypeTable, mode);
}
AcDbObjectId AcDbDatabase::blockTableId() const {
    return m_impl->blockTable;
}
AcDbObjectId AcDbDatabase::layerTableId() const {
    return m_impl->layerTable;
}
AcDbObjectId AcDbDatabase::linetypeTableId() const {
    return m_impl->linetypeTable;
}
AcDbObjectId AcDbDatabase::currentSpaceId() const {
    return m_impl->modelSpace;
}
AcDbObjectId AcDbDatabase::modelSpaceId() const {
    return m_impl->modelSpace;
}
AcDbObjectId AcDbDatabase::layerZero() const {
    return m_impl->layerZero;
}
AcDbHandle AcDbDatabase::handseed() const {
    return AcDbHandle(m_impl->handseed);
}
const ACHAR* AcDbDatabase::lastDxfError() const {
    return m_impl->lastDxfError.c_str();
}

Acad::ErrorStatus AcDbDatabase::getAcDbObjectId(AcDbObjectId& id, bool createIfNotFound,
                                                const AcDbHandle& handle, Adesk::UInt32) {
    const auto it = m_impl->byHandle.find(handle.value());
    if (it != m_impl->byHandle.end()) {
        id = AcDbObjectId(it->second);
        return Acad::eOk;
    }
    if (!createIfNotFound) return Acad::eUnknownHandle;
    id = AcDbObjectId(m_impl->newStub(handle));
    return Acad::eOk;
}

Acad::ErrorStatus AcDbDatabase::addAcDbObject(AcDbObjectId& id, AcDbObject* object, AcDbObjectId owner) {
    if (!object) return Acad::eNullObjectPointer;
    if (!object->isNewObject()) return Acad::eAlreadyInDb;
    id = m_impl->addObject(std::unique_ptr<AcDbObject>(object), owner);
    // The caller had the new object as if open for write; it keeps it so.
    AcDbOpenAccess::open(object, AcDb::kForWrite);
    return Acad::eOk;
}

AcDbDatabase* AcDbHostApplicationServices::workingDatabase() const {
    if (!m_working) kvdrawing::NewDrawing();
    return m_working;
}

AcDbHostApplicationServices* acdbHostApplicationServices() {
    static AcDbHostApplicationServices services;
    return &services;
}
