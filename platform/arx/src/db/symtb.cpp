#include <cstring>

#include "dbimpl.h"

ACRX_DEFINE_MEMBERS(AcDbSymbolTableRecord, AcDbObject)
ACRX_DEFINE_MEMBERS(AcDbSymbolTable, AcDbObject)
ACRX_DEFINE_MEMBERS(AcDbBlockTableRecord, AcDbSymbolTableRecord)
ACRX_DEFINE_MEMBERS(AcDbLayerTableRecord, AcDbSymbolTableRecord)
ACRX_DEFINE_MEMBERS(AcDbLinetypeTableRecord, AcDbSymbolTableRecord)
ACRX_DEFINE_MEMBERS(AcDbBlockTable, AcDbSymbolTable)
ACRX_DEFINE_MEMBERS(AcDbLayerTable, AcDbSymbolTable)
ACRX_DEFINE_MEMBERS(AcDbLinetypeTable, AcDbSymbolTable)

AcDbSymbolTableRecord::AcDbSymbolTableRecord() = default;
AcDbSymbolTableRecord::~AcDbSymbolTableRecord() = default;

Acad::ErrorStatus AcDbSymbolTableRecord::getName(ACHAR*& name) const {
    name = new ACHAR[m_name.size() + 1];
    std::wmemcpy(name, m_name.c_str(), m_name.size() + 1);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbSymbolTableRecord::getName(const ACHAR*& name) const {
    name = m_name.c_str();
    return Acad::eOk;
}

Acad::ErrorStatus AcDbSymbolTableRecord::setName(const ACHAR* name) {
    if (const Acad::ErrorStatus es = assertWriteEnabled(); es != Acad::eOk) return es;
    if (!name || !*name) return Acad::eInvalidSymbolTableName;
    // Characters the host refuses in symbol names; a leading '*' marks the
    // host's own records (*Model_Space, anonymous blocks).
    if (std::wcspbrk(name + (name[0] == L'*' ? 1 : 0), L"<>/\\\":;?*|=`"))
        return Acad::eInvalidSymbolTableName;
    m_name = name;
    return Acad::eOk;
}

AcDbSymbolTable::AcDbSymbolTable() = default;
AcDbSymbolTable::~AcDbSymbolTable() = default;

static const AcDbSymbolTableRecord* recordOf(AcDbObjectId id) {
    AcDbStub* stub = id.stub();
    return stub && stub->object ? static_cast<const AcDbSymbolTableRecord*>(stub->object.get()) : nullptr;
}

Acad::ErrorStatus AcDbSymbolTable::getAt(const ACHAR* name, AcDbObjectId& id, bool getErased) const {
    if (!name) return Acad::eInvalidInput;
    const std::wstring wanted(name);
    for (const AcDbObjectId& candidate : m_records) {
        if (!getErased && candidate.isErased()) continue;
        const AcDbSymbolTableRecord* record = recordOf(candidate);
        if (record && acdbNamesEqual(record->nameRef(), wanted)) {
            id = candidate;
            return Acad::eOk;
        }
    }
    return Acad::eKeyNotFound;
}

Acad::ErrorStatus AcDbSymbolTable::getAt(const ACHAR* name, AcDbSymbolTableRecord*& record,
                                         AcDb::OpenMode mode, bool openErased) const {
    record = nullptr;
    AcDbObjectId id;
    if (const Acad::ErrorStatus es = getAt(name, id, openErased); es != Acad::eOk) return es;
    return acdbOpenObject(record, id, mode, openErased);
}

bool AcDbSymbolTable::has(const ACHAR* name) const {
    AcDbObjectId id;
    return getAt(name, id) == Acad::eOk;
}

bool AcDbSymbolTable::has(AcDbObjectId id) const {
    for (const AcDbObjectId& candidate : m_records)
        if (candidate == id && !id.isErased()) return true;
    return false;
}

Acad::ErrorStatus AcDbSymbolTable::add(AcDbSymbolTableRecord* record) {
    AcDbObjectId id;
    return add(id, record);
}

Acad::ErrorStatus AcDbSymbolTable::add(AcDbObjectId& id, AcDbSymbolTableRecord* record) {
    if (!record) return Acad::eNullObjectPointer;
    if (!isWriteEnabled()) return Acad::eNotOpenForWrite;
    if (!record->isNewObject()) return Acad::eAlreadyInDb;
    if (!record->isKindOf(recordClass())) return Acad::eWrongObjectType;
    if (record->nameRef().empty()) return Acad::eInvalidSymbolTableName;
    if (has(record->nameRef().c_str())) return Acad::eDuplicateRecordName;
    AcDbDatabase* db = database();
    if (!db) return Acad::eNoDatabase;
    const Acad::ErrorStatus es = db->addAcDbObject(id, record, objectId());
    if (es == Acad::eOk) m_records.push_back(id);
    return es;
}

Acad::ErrorStatus AcDbSymbolTable::newIterator(AcDbSymbolTableIterator*& iterator, bool atBeginning,
                                               bool skipDeleted) const {
    auto* it = new AcDbSymbolTableIterator;
    it->m_ids = m_records;
    it->start(atBeginning, skipDeleted);
    iterator = it;
    return Acad::eOk;
}

void AcDbIdListCursor::skip(bool forward) {
    if (!m_skipDeleted) return;
    while (m_index < m_ids.size() && m_ids[m_index].isErased()) {
        if (forward)
            ++m_index;
        else
            m_index = m_index == 0 ? m_ids.size() : m_index - 1;
    }
}
void AcDbIdListCursor::start(bool atBeginning, bool skipDeleted) {
    m_skipDeleted = skipDeleted;
    m_index = atBeginning ? 0 : (m_ids.empty() ? 0 : m_ids.size() - 1);
    skip(atBeginning);
}
bool AcDbIdListCursor::done() const {
    return m_index >= m_ids.size();
}
void AcDbIdListCursor::step(bool forward, bool skipDeleted) {
    m_skipDeleted = skipDeleted;
    if (done()) return;
    if (forward)
        ++m_index;
    else
        m_index = m_index == 0 ? m_ids.size() : m_index - 1;
    skip(forward);
}
Acad::ErrorStatus AcDbSymbolTableIterator::getRecordId(AcDbObjectId& id) const {
    if (done()) return Acad::eIteratorDone;
    id = m_ids[m_index];
    return Acad::eOk;
}

// ---------------------------------------------------------------- blocks

AcDbBlockTableRecord::AcDbBlockTableRecord() = default;
AcDbBlockTableRecord::~AcDbBlockTableRecord() = default;

bool AcDbBlockTableRecord::isLayout() const {
    return acdbNamesEqual(nameRef(), ACDB_MODEL_SPACE) || nameRef().rfind(L"*Paper_Space", 0) == 0;
}

Acad::ErrorStatus AcDbBlockTableRecord::setOrigin(const AcGePoint3d& origin) {
    if (const Acad::ErrorStatus es = assertWriteEnabled(); es != Acad::eOk) return es;
    m_origin = origin;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbBlockTableRecord::appendAcDbEntity(AcDbEntity* entity) {
    AcDbObjectId id;
    return appendAcDbEntity(id, entity);
}

Acad::ErrorStatus AcDbBlockTableRecord::appendAcDbEntity(AcDbObjectId& id, AcDbEntity* entity) {
    if (!entity) return Acad::eNullEntityPointer;
    if (!isWriteEnabled()) return Acad::eNotOpenForWrite;
    if (!entity->isNewObject()) return Acad::eAlreadyInDb;
    AcDbDatabase* db = database();
    if (!db) return Acad::eNoDatabase;
    const Acad::ErrorStatus es = db->addAcDbObject(id, entity, objectId());
    if (es == Acad::eOk) m_entities.push_back(id);
    return es;
}

Acad::ErrorStatus AcDbBlockTableRecord::newIterator(AcDbBlockTableRecordIterator*& iterator, bool atBeginning,
                                                    bool skipDeleted) const {
    auto* it = new AcDbBlockTableRecordIterator;
    it->m_ids = m_entities;
    it->start(atBeginning, skipDeleted);
    iterator = it;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbBlockTableRecordIterator::getEntityId(AcDbObjectId& id) const {
    if (done()) return Acad::eIteratorDone;
    id = m_ids[m_index];
    return Acad::eOk;
}
Acad::ErrorStatus AcDbBlockTableRecordIterator::getEntity(AcDbEntity*& entity, AcDb::OpenMode mode,
                                                          bool openErased) const {
    if (done()) return Acad::eIteratorDone;
    return acdbOpenAcDbEntity(entity, m_ids[m_index], mode, openErased);
}

Acad::ErrorStatus AcDbBlockTable::getAt(const ACHAR* name, AcDbBlockTableRecord*& record, AcDb::OpenMode mode,
                                        bool openErased) const {
    record = nullptr;
    AcDbObjectId id;
    if (const Acad::ErrorStatus es = AcDbSymbolTable::getAt(name, id, openErased); es != Acad::eOk) return es;
    return acdbOpenObject(record, id, mode, openErased);
}

// ---------------------------------------------------------------- layers

AcDbLayerTableRecord::AcDbLayerTableRecord() {
    m_color.setColorIndex(7);
}
AcDbLayerTableRecord::~AcDbLayerTableRecord() = default;

AcCmColor AcDbLayerTableRecord::color() const {
    return m_color;
}
Acad::ErrorStatus AcDbLayerTableRecord::setColor(const AcCmColor& color) {
    if (const Acad::ErrorStatus es = assertWriteEnabled(); es != Acad::eOk) return es;
    if (color.isByLayer() || color.isByBlock()) return Acad::eInvalidInput;
    m_color = color;
    return Acad::eOk;
}
Acad::ErrorStatus AcDbLayerTableRecord::setIsFrozen(bool frozen) {
    if (const Acad::ErrorStatus es = assertWriteEnabled(); es != Acad::eOk) return es;
    m_frozen = frozen;
    return Acad::eOk;
}
Acad::ErrorStatus AcDbLayerTableRecord::setIsLocked(bool locked) {
    if (const Acad::ErrorStatus es = assertWriteEnabled(); es != Acad::eOk) return es;
    m_locked = locked;
    return Acad::eOk;
}
Acad::ErrorStatus AcDbLayerTableRecord::setIsOff(bool off) {
    if (const Acad::ErrorStatus es = assertWriteEnabled(); es != Acad::eOk) return es;
    m_off = off;
    return Acad::eOk;
}
Acad::ErrorStatus AcDbLayerTableRecord::setLinetypeObjectId(AcDbObjectId id) {
    if (const Acad::ErrorStatus es = assertWriteEnabled(); es != Acad::eOk) return es;
    m_linetype = id;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbLayerTable::getAt(const ACHAR* name, AcDbLayerTableRecord*& record, AcDb::OpenMode mode,
                                        bool openErased) const {
    record = nullptr;
    AcDbObjectId id;
    if (const Acad::ErrorStatus es = AcDbSymbolTable::getAt(name, id, openErased); es != Acad::eOk) return es;
    return acdbOpenObject(record, id, mode, openErased);
}

AcDbLinetypeTableRecord::AcDbLinetypeTableRecord() = default;
AcDbLinetypeTableRecord::~AcDbLinetypeTableRecord() = default;
