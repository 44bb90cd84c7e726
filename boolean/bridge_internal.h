#pragma once
// What the bridge's files share: guards for opened and new host objects, the
// temporary SAT name and the hand-over of a modeller body.
#include <memory>

#include "boolean.h"

namespace kvbridge {

// An entity opened by id, closed on every path.
class OpenedEntity {
  public:
    OpenedEntity(const AcDbObjectId& id, AcDb::OpenMode mode)
        : m_status(acdbOpenAcDbEntity(m_entity, id, mode)) {}
    ~OpenedEntity() {
        if (m_entity) m_entity->close();
    }
    OpenedEntity(const OpenedEntity&) = delete;
    OpenedEntity& operator=(const OpenedEntity&) = delete;

    bool ok() const { return m_status == Acad::eOk && m_entity; }
    AcDbEntity* get() const { return m_entity; }
    AcDbEntity* operator->() const { return m_entity; }

  private:
    AcDbEntity* m_entity = nullptr;
    Acad::ErrorStatus m_status;
};

// A host object that belongs to no database: the run owns it and deletes it.
template <class T> using NewObject = std::unique_ptr<T>;

// The entities of a SAT read, released on every path unless taken.
class ReadEntities {
  public:
    ReadEntities() { m_entities.setGrowLength(8); }
    ~ReadEntities() {
        for (int i = 0; i < m_entities.length(); ++i)
            delete static_cast<AcDbEntity*>(m_entities[i]);
    }
    ReadEntities(const ReadEntities&) = delete;
    ReadEntities& operator=(const ReadEntities&) = delete;

    AcDbVoidPtrArray& array() { return m_entities; }
    AcDbEntity* first() const {
        return m_entities.length() > 0 ? static_cast<AcDbEntity*>(m_entities[0]) : nullptr;
    }

  private:
    AcDbVoidPtrArray m_entities;
};

// A unique name with the prefix "TVK" in the folder of "temp".
CString TemporarySatName();

// The host reads the SAT file into new entities and the file goes at once,
// whatever the read gave.
Acad::ErrorStatus ReadSatFile(const CString& name, AcDbVoidPtrArray& entities);

// The exact run-time class name of an entity.
inline CString ClassNameOf(const AcDbEntity* entity) {
    return CString(entity->isA()->name());
}

} // namespace kvbridge
