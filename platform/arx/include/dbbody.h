#pragma once
#include "dbacis.h"

// A BODY entity: any body of the host's solid modeller (open sheets
// included), with the ACIS data a drawing stores for it.
class ACAD_API AcDbBody : public AcDbEntity {
  public:
    ACRX_DECLARE_MEMBERS(AcDbBody);
    AcDbBody();
    ~AcDbBody() override;

    // True when the entity holds no body.
    bool isNull() const { return m_acis.isNull(); }
    const std::string& satText() const { return m_acis.satText(); }
    Acad::ErrorStatus setSatText(std::string sat);

    // The modeller body, as AcDb3dSolid::body.
    void* body() const;
    Acad::ErrorStatus setBody(const void* modelerBody);

    Acad::ErrorStatus getGeomExtents(AcDbExtents& extents) const override;
    Acad::ErrorStatus transformBy(const AcGeMatrix3d& xform) override;
    // One region per face, as a 3D solid explodes.
    Acad::ErrorStatus explode(AcDbVoidPtrArray& entitySet) const override;
    AcRxObject* clone() const override;

    // Reads the bodies of a SAT file into new entities in no database, which
    // the caller owns: a closed body becomes an AcDb3dSolid, a sheet whose
    // faces lie in one plane an AcDbRegion, any other an AcDbBody. A missing
    // file gives eFileNotFound; an unreadable, truncated or malformed one, one
    // of an unknown version or one without a body eCannotRestoreFromAcisFile;
    // one with curved faces or edges eNotYetImplemented. On failure the
    // reader's message (file, line, reason) is printed on the command line and
    // no entity is added.
    static Acad::ErrorStatus acisIn(const ACHAR* fileName, AcDbVoidPtrArray& entities);
    // Writes the bodies of 3D solids, bodies and regions to a SAT file (ACIS
    // 7.0). eInvalidInput for an empty list, another kind of entity or a null
    // body; eNotYetImplemented for a body with curved faces; eFileAccessErr
    // when the file cannot be written.
    static Acad::ErrorStatus acisOut(const ACHAR* fileName, const AcDbVoidPtrArray& entities);

    Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override;
    Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override;

  private:
    friend struct AcDbAcisAccess;
    AcDbAcisData m_acis;
};
