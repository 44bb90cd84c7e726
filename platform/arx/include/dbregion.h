#pragma once
#include "dbacis.h"

// A REGION entity: a planar sheet body of the host's solid modeller, with
// the ACIS data a drawing stores for it.
class ACAD_API AcDbRegion : public AcDbEntity {
  public:
    ACRX_DECLARE_MEMBERS(AcDbRegion);
    AcDbRegion();
    ~AcDbRegion() override;

    // True when the entity holds no body.
    bool isNull() const { return m_acis.isNull(); }
    const std::string& satText() const { return m_acis.satText(); }
    Acad::ErrorStatus setSatText(std::string sat);

    // The modeller body, as AcDb3dSolid::body.
    void* body() const;
    Acad::ErrorStatus setBody(const void* modelerBody);

    Acad::ErrorStatus getGeomExtents(AcDbExtents& extents) const override;
    Acad::ErrorStatus transformBy(const AcGeMatrix3d& xform) override;
    // One line per edge.
    Acad::ErrorStatus explode(AcDbVoidPtrArray& entitySet) const override;
    AcRxObject* clone() const override;

    Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override;
    Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override;

  private:
    friend struct AcDbAcisAccess;
    AcDbAcisData m_acis;
};
