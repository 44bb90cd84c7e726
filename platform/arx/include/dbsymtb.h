#pragma once
// Symbol tables: blocks, layers and linetypes, each a table of named records.
#include <string>
#include <vector>

#include "dbmain.h"

class AcDbSymbolTableRecord;
class AcDbBlockTableRecord;
class AcDbLayerTableRecord;
class AcDbLinetypeTableRecord;

#define ACDB_MODEL_SPACE ACRX_T("*Model_Space")
#define ACDB_PAPER_SPACE ACRX_T("*Paper_Space")

class ACAD_API AcDbSymbolTableRecord : public AcDbObject {
  public:
    ACRX_DECLARE_MEMBERS(AcDbSymbolTableRecord);
    AcDbSymbolTableRecord();
    ~AcDbSymbolTableRecord() override;

    // A copy the caller frees with acutDelString.
    Acad::ErrorStatus getName(ACHAR*& name) const;
    // The record's own text, valid while the record is open.
    Acad::ErrorStatus getName(const ACHAR*& name) const;
    Acad::ErrorStatus setName(const ACHAR* name);

    const std::wstring& nameRef() const { return m_name; }

  private:
    std::wstring m_name;
};

// The walk over a copy of an owner's id list that the table and block
// iterators share: forwards or backwards, optionally past erased objects.
class ACAD_API AcDbIdListCursor {
  public:
    void start(bool atBeginning = true, bool skipDeleted = true);
    bool done() const;
    void step(bool forward = true, bool skipDeleted = true);

  protected:
    std::vector<AcDbObjectId> m_ids;
    size_t m_index = 0;
    bool m_skipDeleted = true;
    void skip(bool forward);
};

class ACAD_API AcDbSymbolTableIterator : public AcDbIdListCursor {
  public:
    Acad::ErrorStatus getRecordId(AcDbObjectId& id) const;

  private:
    friend class AcDbSymbolTable;
};

class ACAD_API AcDbSymbolTable : public AcDbObject {
  public:
    ACRX_DECLARE_MEMBERS(AcDbSymbolTable);
    AcDbSymbolTable();
    ~AcDbSymbolTable() override;

    // Name comparison is case-insensitive, as in the host.
    Acad::ErrorStatus getAt(const ACHAR* name, AcDbObjectId& id, bool getErased = false) const;
    Acad::ErrorStatus getAt(const ACHAR* name, AcDbSymbolTableRecord*& record, AcDb::OpenMode mode,
                            bool openErased = false) const;
    bool has(const ACHAR* name) const;
    bool has(AcDbObjectId id) const;
    // The table must be open for write; the record takes the table as owner
    // and becomes part of the table's database. eDuplicateRecordName when a
    // record (not erased) already has the name, eInvalidSymbolTableName for
    // an empty name, eAlreadyInDb for a record already in a database.
    Acad::ErrorStatus add(AcDbSymbolTableRecord* record);
    Acad::ErrorStatus add(AcDbObjectId& id, AcDbSymbolTableRecord* record);
    Acad::ErrorStatus newIterator(AcDbSymbolTableIterator*& iterator, bool atBeginning = true,
                                  bool skipDeleted = true) const;

    // For the database's own use: the records in table order.
    const std::vector<AcDbObjectId>& recordIds() const { return m_records; }

  protected:
    // The class of record this table holds.
    virtual const AcRxClass* recordClass() const = 0;

  private:
    std::vector<AcDbObjectId> m_records;
};

class ACAD_API AcDbBlockTableRecordIterator : public AcDbIdListCursor {
  public:
    Acad::ErrorStatus getEntityId(AcDbObjectId& id) const;
    Acad::ErrorStatus getEntity(AcDbEntity*& entity, AcDb::OpenMode mode, bool openErased = false) const;

  private:
    friend class AcDbBlockTableRecord;
};

class ACAD_API AcDbBlockTableRecord : public AcDbSymbolTableRecord {
  public:
    ACRX_DECLARE_MEMBERS(AcDbBlockTableRecord);
    AcDbBlockTableRecord();
    ~AcDbBlockTableRecord() override;

    // The record must be open for write and in a database; the entity must
    // be new. On success the database owns the entity, which stays open.
    Acad::ErrorStatus appendAcDbEntity(AcDbEntity* entity);
    Acad::ErrorStatus appendAcDbEntity(AcDbObjectId& id, AcDbEntity* entity);
    Acad::ErrorStatus newIterator(AcDbBlockTableRecordIterator*& iterator, bool atBeginning = true,
                                  bool skipDeleted = true) const;
    bool isLayout() const;
    // The block's base point: where its references put their insertion point.
    AcGePoint3d origin() const { return m_origin; }
    Acad::ErrorStatus setOrigin(const AcGePoint3d& origin);

    // For the database's own use: the entities in drawing order.
    const std::vector<AcDbObjectId>& entityIds() const { return m_entities; }
    void adoptEntityId(AcDbObjectId id) { m_entities.push_back(id); }

  private:
    std::vector<AcDbObjectId> m_entities;
    AcGePoint3d m_origin;
};

class ACAD_API AcDbLayerTableRecord : public AcDbSymbolTableRecord {
  public:
    ACRX_DECLARE_MEMBERS(AcDbLayerTableRecord);
    AcDbLayerTableRecord();
    ~AcDbLayerTableRecord() override;

    // A new layer: colour index 7, linetype Continuous, thawed, unlocked, on.
    AcCmColor color() const;
    Acad::ErrorStatus setColor(const AcCmColor& color);
    bool isFrozen() const { return m_frozen; }
    Acad::ErrorStatus setIsFrozen(bool frozen);
    bool isLocked() const { return m_locked; }
    Acad::ErrorStatus setIsLocked(bool locked);
    bool isOff() const { return m_off; }
    Acad::ErrorStatus setIsOff(bool off);
    AcDbObjectId linetypeObjectId() const { return m_linetype; }
    Acad::ErrorStatus setLinetypeObjectId(AcDbObjectId id);

  private:
    AcCmColor m_color;
    bool m_frozen = false, m_locked = false, m_off = false;
    AcDbObjectId m_linetype;
};

class ACAD_API AcDbLinetypeTableRecord : public AcDbSymbolTableRecord {
  public:
    ACRX_DECLARE_MEMBERS(AcDbLinetypeTableRecord);
    AcDbLinetypeTableRecord();
    ~AcDbLinetypeTableRecord() override;
};

class ACAD_API AcDbBlockTable : public AcDbSymbolTable {
  public:
    ACRX_DECLARE_MEMBERS(AcDbBlockTable);
    using AcDbSymbolTable::getAt;
    Acad::ErrorStatus getAt(const ACHAR* name, AcDbBlockTableRecord*& record, AcDb::OpenMode mode,
                            bool openErased = false) const;

  protected:
    const AcRxClass* recordClass() const override { return AcDbBlockTableRecord::desc(); }
};

class ACAD_API AcDbLayerTable : public AcDbSymbolTable {
  public:
    ACRX_DECLARE_MEMBERS(AcDbLayerTable);
    using AcDbSymbolTable::getAt;
    Acad::ErrorStatus getAt(const ACHAR* name, AcDbLayerTableRecord*& record, AcDb::OpenMode mode,
                            bool openErased = false) const;

  protected:
    const AcRxClass* recordClass() const override { return AcDbLayerTableRecord::desc(); }
};

class ACAD_API AcDbLinetypeTable : public AcDbSymbolTable {
  public:
    ACRX_DECLARE_MEMBERS(AcDbLinetypeTable);

  protected:
    const AcRxClass* recordClass() const override { return AcDbLinetypeTableRecord::desc(); }
};
