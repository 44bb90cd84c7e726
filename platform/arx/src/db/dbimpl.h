#pragma once
// Internals of the drawing database shared by the database, the DXF code
// and the editor services.
#include <cstddef>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "dbents.h"
#include "dbmain.h"
#include "dbsymtb.h"

// Where an object came from in the DXF file it was read from: the bytes of
// its record, written back verbatim while the object stays unmodified.
struct AcDbSourceRange {
    size_t begin = 0, end = 0;
    bool empty() const { return begin == end; }
};

// The handle-keeping cell behind an object id. The object itself lives here
// once it belongs to a database (or to a vertex list outside one).
class AcDbStub {
  public:
    AcDbDatabase* database = nullptr;
    AcDbHandle handle;
    std::unique_ptr<AcDbObject> object;
    AcDbSourceRange source;
    // The handle of a polyline's SEQEND, kept when it is written anew.
    AcDbHandle trailerHandle;
    bool erased = false;
};

struct AcDbEntity::Props {
    std::wstring layer = L"0";
    std::wstring linetype = L"BYLAYER";
    AcCmColor color;
    bool highlighted = false;
};

struct AcDbDatabase::Impl {
    AcDbDatabase* self = nullptr;
    std::vector<std::unique_ptr<AcDbStub>> stubs;
    std::unordered_map<uint64_t, AcDbStub*> byHandle;
    uint64_t handseed = 1;
    // The handle the next new object takes, when the DXF reader knows it.
    AcDbHandle pendingHandle;
    AcDbObjectId blockTable, layerTable, linetypeTable, modelSpace, paperSpace, layerZero;
    std::wstring lastDxfError;

    // What the DXF reader keeps to write the file back.
    struct DxfSource;
    std::unique_ptr<DxfSource> dxf;

    AcDbStub* newStub(AcDbHandle handle = AcDbHandle());
    AcDbObjectId addObject(std::unique_ptr<AcDbObject> object, AcDbObjectId owner,
                           AcDbHandle handle = AcDbHandle());
    void adoptStub(std::unique_ptr<AcDbStub> stub);
    void buildDefault();
};

// Open-state bookkeeping used by the open functions.
struct AcDbOpenAccess {
    static Acad::ErrorStatus open(AcDbObject* object, AcDb::OpenMode mode);
    static void setId(AcDbObject* object, AcDbObjectId id) { object->m_id = id; }
    static void setOwner(AcDbObject* object, AcDbObjectId id) { object->m_ownerId = id; }
    static void clearModified(AcDbObject* object) { object->m_modified = false; }
    // A face record as a file holds it: past the API's 32767, never naming a
    // vertex the mesh lacks.
    static Acad::ErrorStatus appendFaceRecordAsRead(AcDbPolyFaceMesh* mesh, AcDbFaceRecord* face);
    // A closed copy of the object's state, in no database, for the
    // per-command undo; null for a kind it cannot copy.
    static std::unique_ptr<AcDbObject> copyForUndo(const AcDbObject& object);
    // Puts a copy made by copyForUndo in the object's place, closed.
    static void restore(AcDbStub* stub, std::unique_ptr<AcDbObject> copy, AcDbObjectId owner, bool modified);
    static void closeAll(AcDbObject* object) {
        object->m_readers = 0;
        object->m_writer = false;
    }
};

// The per-command undo: while a command runs, the host notes what it changes
// in the working drawing (objects added, and a copy of each object before its
// first change), so that a command that fails with an exception can be rolled
// back. Changes to other databases are not noted.
namespace acdbUndo {
void begin(AcDbDatabase* database);
// The command is done: the notes are dropped.
void end();
// Puts the drawing back as it was at begin; false with the objects it could
// not restore named in problem.
bool rollBack(std::wstring& problem);
// Hooks of the database.
void noteAdded(AcDbDatabase::Impl* impl, AcDbStub* stub);
void noteWriting(AcDbObject* object, bool wasModified);
void noteGone(AcDbDatabase::Impl* impl);
} // namespace acdbUndo

// Case-insensitive name comparison of symbol tables.
bool acdbNamesEqual(const std::wstring& a, const std::wstring& b);

// An object's own DXF fields, written and read back into another of its
// class; false when either side refuses them.
bool acdbCopyDxfFields(const AcDbObject& from, AcDbObject& to);
// A new, empty entity of the entity's exact class; null for a kind the host
// cannot make.
std::unique_ptr<AcDbEntity> acdbEmptyEntityLike(const AcDbEntity& entity);
