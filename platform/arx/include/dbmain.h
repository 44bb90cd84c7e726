#pragma once
// The host's drawing database: object ids and handles, objects with their
// open and close protocol, the entity base, and the database itself.
#include <cstdint>
#include <memory>

#include "acadstrc.h"
#include "adesk.h"
#include "adsdef.h"
#include "dbcolor.h"
#include "gemat3d.h"
#include "rxobject.h"

class AcDbDatabase;
class AcDbObject;
class AcDbEntity;
class AcDbStub;
class AcDbBlockTable;
class AcDbLayerTable;
class AcDbLinetypeTable;
class AcDbDxfFiler;

namespace AcDb {
enum OpenMode { kForRead = 0, kForWrite = 1, kForNotify = 2 };
}

class ACAD_API AcDbHandle {
  public:
    AcDbHandle() = default;
    AcDbHandle(uint64_t value) : m_value(value) {}
    // Parses hexadecimal digits, as DXF writes handles; anything else is null.
    explicit AcDbHandle(const ACHAR* hex);

    bool isNull() const { return m_value == 0; }
    uint64_t value() const { return m_value; }
    // Upper-case hexadecimal without leading zeros, as DXF writes it.
    bool getIntoAsciiBuffer(ACHAR* buffer, size_t bufferLength) const;
    AcDbHandle& operator++() {
        ++m_value;
        return *this;
    }
    bool operator==(const AcDbHandle& other) const { return m_value == other.m_value; }
    bool operator!=(const AcDbHandle& other) const { return m_value != other.m_value; }
    bool operator<(const AcDbHandle& other) const { return m_value < other.m_value; }

  private:
    uint64_t m_value = 0;
};

class ACAD_API AcDbObjectId {
  public:
    AcDbObjectId() = default;
    static const AcDbObjectId kNull;

    bool isNull() const { return m_stub == nullptr; }
    void setNull() { m_stub = nullptr; }
    bool isValid() const { return m_stub != nullptr; }
    bool isErased() const;
    AcDbDatabase* database() const;
    AcDbHandle handle() const;
    // The id as one integer, as the editor keeps it in an entity name.
    int64_t asOldId() const { return reinterpret_cast<int64_t>(m_stub); }
    AcDbObjectId& setFromOldId(int64_t oldId);

    bool operator==(const AcDbObjectId& other) const { return m_stub == other.m_stub; }
    bool operator!=(const AcDbObjectId& other) const { return m_stub != other.m_stub; }
    bool operator<(const AcDbObjectId& other) const { return m_stub < other.m_stub; }

    // For the database's own use.
    explicit AcDbObjectId(AcDbStub* stub) : m_stub(stub) {}
    AcDbStub* stub() const { return m_stub; }

  private:
    AcDbStub* m_stub = nullptr;
};

typedef AcArray<AcDbObjectId> AcDbObjectIdArray;
// Untyped entity pointers, as the host's explode and ACIS calls hand them over.
typedef AcArray<void*> AcDbVoidPtrArray;

// An axis-aligned box in world coordinates.
class AcDbExtents {
  public:
    AcDbExtents() = default;
    AcDbExtents(const AcGePoint3d& min, const AcGePoint3d& max) : m_min(min), m_max(max) {}
    AcGePoint3d minPoint() const { return m_min; }
    AcGePoint3d maxPoint() const { return m_max; }
    Acad::ErrorStatus set(const AcGePoint3d& min, const AcGePoint3d& max) {
        if (min.x > max.x || min.y > max.y || min.z > max.z) return Acad::eInvalidExtents;
        m_min = min;
        m_max = max;
        return Acad::eOk;
    }

  private:
    AcGePoint3d m_min, m_max;
};

// A path to a sub-entity; the empty path names the whole entity.
class ACAD_API AcDbFullSubentPath {
  public:
    AcDbFullSubentPath() = default;
    static const AcDbFullSubentPath kNull;
};

class ACAD_API AcDbObject : public AcRxObject {
  public:
    ACRX_DECLARE_MEMBERS(AcDbObject);
    AcDbObject();
    ~AcDbObject() override;
    AcDbObject(const AcDbObject&) = delete;
    AcDbObject& operator=(const AcDbObject&) = delete;

    AcDbObjectId objectId() const { return m_id; }
    AcDbObjectId ownerId() const { return m_ownerId; }
    Acad::ErrorStatus setOwnerId(AcDbObjectId owner);
    AcDbHandle getDbHandle() const;
    void getAcDbHandle(AcDbHandle& handle) const { handle = getDbHandle(); }
    AcDbDatabase* database() const;

    bool isErased() const;
    bool isReadEnabled() const { return m_readers > 0 || m_writer; }
    bool isWriteEnabled() const { return m_writer; }
    bool isNotifyEnabled() const { return false; }
    bool isNewObject() const { return m_id.isNull(); }
    // True once the object was opened for write since it was read from a file.
    bool isModified() const { return m_modified; }

    // Needs the object open for write. Erasing an erased object gives
    // eWasErased; unerasing one that is not erased changes nothing.
    Acad::ErrorStatus erase(bool erasing = true);
    Acad::ErrorStatus close();
    Acad::ErrorStatus upgradeOpen();
    Acad::ErrorStatus downgradeOpen();
    // Throws the changes away: for the host stand-in the same as close.
    Acad::ErrorStatus cancel() { return close(); }

    Acad::ErrorStatus assertReadEnabled() const;
    Acad::ErrorStatus assertWriteEnabled();

    // DXF fields of the object's own kind; the database's DXF code calls them.
    virtual Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer);
    virtual Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const;
    // Objects owned by this one that come and go with it (vertices, face
    // records): they join the database when this object does.
    virtual void subObjectIds(AcDbObjectIdArray& ids) const;

  private:
    friend class AcDbStub;
    friend class AcDbDatabase;
    friend struct AcDbOpenAccess;
    AcDbObjectId m_id;
    AcDbObjectId m_ownerId;
    int m_readers = 0;
    bool m_writer = false;
    bool m_modified = false;
};

class ACAD_API AcDbEntity : public AcDbObject {
  public:
    ACRX_DECLARE_MEMBERS(AcDbEntity);
    AcDbEntity();
    ~AcDbEntity() override;

    // The block table record that owns the entity; null until appended.
    AcDbObjectId blockId() const;

    ACHAR* layer() const; // a copy the caller frees with acutDelString
    AcDbObjectId layerId() const;
    Acad::ErrorStatus setLayer(const ACHAR* name, bool doSubents = true, bool allowHiddenLayer = false);
    Acad::ErrorStatus setLayer(AcDbObjectId layerId, bool doSubents = true, bool allowHiddenLayer = false);

    ACHAR* linetype() const; // a copy the caller frees with acutDelString
    AcDbObjectId linetypeId() const;
    Acad::ErrorStatus setLinetype(const ACHAR* name, bool doSubents = true);

    AcCmColor color() const;
    Acad::ErrorStatus setColor(const AcCmColor& color, bool doSubents = true);
    Adesk::UInt16 colorIndex() const;
    Acad::ErrorStatus setColorIndex(Adesk::UInt16 index, bool doSubents = true);

    Acad::ErrorStatus highlight(const AcDbFullSubentPath& path = AcDbFullSubentPath::kNull,
                                bool highlightAll = false) const;
    Acad::ErrorStatus unhighlight(const AcDbFullSubentPath& path = AcDbFullSubentPath::kNull,
                                  bool highlightAll = false) const;
    // The host draws nothing; tests see the highlight here.
    bool isHighlighted() const;

    virtual Acad::ErrorStatus transformBy(const AcGeMatrix3d& xform);
    // eInvalidExtents for kinds that do not compute extents.
    virtual Acad::ErrorStatus getGeomExtents(AcDbExtents& extents) const;
    // New entities in no database, owned by the caller; eNotApplicable for
    // kinds that do not explode.
    virtual Acad::ErrorStatus explode(AcDbVoidPtrArray& entitySet) const;
    // Layer, linetype and colour of the other entity.
    Acad::ErrorStatus setPropertiesFrom(const AcDbEntity* entity, bool doSubents = true);

    Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override;
    Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override;

    struct Props;

  protected:
    // Every setter of a subclass calls this first.
    Acad::ErrorStatus beginWrite() { return assertWriteEnabled(); }

  private:
    friend class AcDbDatabase;
    friend struct AcDbOpenAccess;
    std::unique_ptr<Props> m_props;
};

// Opening objects by id. Refusals: eNullObjectId for the null id,
// eWasErased for an erased object (unless openErased), eNotThatKindOfClass
// for an object of another class, eWasOpenForWrite for an object open for
// write, eWasOpenForRead for a write open of an object open for read.
ACAD_API Acad::ErrorStatus acdbOpenAcDbObject(AcDbObject*& object, AcDbObjectId id, AcDb::OpenMode mode,
                                              bool openErased = false);
ACAD_API Acad::ErrorStatus acdbOpenAcDbEntity(AcDbEntity*& entity, AcDbObjectId id, AcDb::OpenMode mode,
                                              bool openErased = false);
ACAD_API Acad::ErrorStatus acdbOpenObject(AcDbObject*& object, AcDbObjectId id, const AcRxClass* wanted,
                                          AcDb::OpenMode mode, bool openErased = false);

template <class T>
Acad::ErrorStatus acdbOpenObject(T*& object, AcDbObjectId id, AcDb::OpenMode mode, bool openErased = false) {
    AcDbObject* opened = nullptr;
    const Acad::ErrorStatus es = acdbOpenObject(opened, id, T::desc(), mode, openErased);
    object = es == Acad::eOk ? static_cast<T*>(opened) : nullptr;
    return es;
}

// Entity names of the editor and object ids.
ACAD_API Acad::ErrorStatus acdbGetAdsName(ads_name name, AcDbObjectId id);
ACAD_API Acad::ErrorStatus acdbGetObjectId(AcDbObjectId& id, const ads_name name);

// Frees a text the host handed out.
ACAD_API void acutDelString(ACHAR*& text);

class ACAD_API AcDbDatabase {
  public:
    // With buildDefaultDrawing the database holds what a new drawing holds:
    // *Model_Space and *Paper_Space, layer "0", linetypes ByBlock, ByLayer
    // and Continuous.
    explicit AcDbDatabase(bool buildDefaultDrawing = true);
    ~AcDbDatabase();
    AcDbDatabase(const AcDbDatabase&) = delete;
    AcDbDatabase& operator=(const AcDbDatabase&) = delete;

    Acad::ErrorStatus getBlockTable(AcDbBlockTable*& table, AcDb::OpenMode mode);
    Acad::ErrorStatus getLayerTable(AcDbLayerTable*& table, AcDb::OpenMode mode);
    Acad::ErrorStatus getLinetypeTable(AcDbLinetypeTable*& table, AcDb::OpenMode mode);
    AcDbObjectId blockTableId() const;
    AcDbObjectId layerTableId() const;
    AcDbObjectId linetypeTableId() const;
    AcDbObjectId currentSpaceId() const;
    AcDbObjectId modelSpaceId() const;
    AcDbObjectId layerZero() const;

    Acad::ErrorStatus getAcDbObjectId(AcDbObjectId& id, bool createIfNotFound, const AcDbHandle& handle,
                                      Adesk::UInt32 reserved = 0);
    AcDbHandle handseed() const;

    // Makes a new object part of this database with a fresh handle and the
    // given owner; on success the database owns it and it stays open for
    // write as the caller had it.
    Acad::ErrorStatus addAcDbObject(AcDbObjectId& id, AcDbObject* object, AcDbObjectId owner);

    // ASCII DXF, R12 to R2010. On failure the database is unchanged and
    // lastDxfError() names the file, the line and what was wrong.
    Acad::ErrorStatus readDxfFile(const ACHAR* fileName);
    Acad::ErrorStatus dxfIn(const ACHAR* fileName) { return readDxfFile(fileName); }
    // Writes atomically: a temporary file beside the target, then a rename.
    Acad::ErrorStatus dxfOut(const ACHAR* fileName);
    const ACHAR* lastDxfError() const;

    struct Impl;
    Impl& impl() { return *m_impl; }

  private:
    std::unique_ptr<Impl> m_impl;
};
