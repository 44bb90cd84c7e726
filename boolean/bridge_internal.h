#pragma once
// What the bridge's files share: the host-object guards of the utilities,
// the owner of the entities a SAT read gives, the temporary SAT name and the
// hand-over of a modeller body.
#include "boolean.h"
#include "object_guards.h"

namespace kvbridge {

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
