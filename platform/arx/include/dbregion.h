#pragma once
#include "dbacis.h"

// A REGION entity: for now the holder of its ACIS data.
class ACAD_API AcDbRegion : public AcDbEntity {
  public:
    ACRX_DECLARE_MEMBERS(AcDbRegion);
    AcDbRegion();
    ~AcDbRegion() override;

    // True when the entity holds no body.
    bool isNull() const { return m_acis.isNull(); }
    const std::string& satText() const { return m_acis.sat; }
    Acad::ErrorStatus setSatText(std::string sat);

    Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override;
    Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override;

  private:
    AcDbAcisData m_acis;
};
