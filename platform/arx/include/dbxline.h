#pragma once
// A construction line: infinite both ways through its base point along its
// unit direction. Parameter t lies at basePoint + t unitDir; it has no ends.
#include "dbcurve.h"

class ACAD_API AcDbXline : public AcDbCurve {
  public:
    ACRX_DECLARE_MEMBERS(AcDbXline);
    AcDbXline() = default;
    AcGePoint3d basePoint() const { return m_base; }
    Acad::ErrorStatus setBasePoint(const AcGePoint3d& point);
    AcGeVector3d unitDir() const { return m_direction; }
    // Any non-zero direction, kept unit; eInvalidInput for a zero vector.
    Acad::ErrorStatus setUnitDir(const AcGeVector3d& direction);

    Acad::ErrorStatus getStartParam(double& param) const override;
    Acad::ErrorStatus getEndParam(double& param) const override;
    Acad::ErrorStatus getPointAtParam(double param, AcGePoint3d& point) const override;

    Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override;
    Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override;

  private:
    AcGePoint3d m_base;
    AcGeVector3d m_direction{1, 0, 0};
};
