#pragma once
// An ellipse or elliptical arc. Parameter t (the eccentric anomaly) lies at
// center + cos t majorAxis + sin t minorAxis; the arc runs from its start
// parameter up to its end parameter, 0 to 2 pi for the whole ellipse. An
// angle is the direction of a point from the centre, measured from the
// major axis counter-clockwise about the normal.
#include "dbcurve.h"

class ACAD_API AcDbEllipse : public AcDbCurve {
  public:
    ACRX_DECLARE_MEMBERS(AcDbEllipse);
    AcDbEllipse() = default;
    // Angles, not parameters: the arc from startAngle to endAngle.
    AcDbEllipse(const AcGePoint3d& center, const AcGeVector3d& unitNormal, const AcGeVector3d& majorAxis,
                double radiusRatio, double startAngle = 0.0, double endAngle = 6.28318530717958647692);
    // eInvalidInput for a zero normal or major axis, a major axis not
    // perpendicular to the normal, or a ratio outside (0, 1].
    Acad::ErrorStatus set(const AcGePoint3d& center, const AcGeVector3d& unitNormal,
                          const AcGeVector3d& majorAxis, double radiusRatio, double startAngle = 0.0,
                          double endAngle = 6.28318530717958647692);

    AcGePoint3d center() const { return m_center; }
    AcGeVector3d normal() const { return m_normal; }
    AcGeVector3d majorAxis() const { return m_major; }
    // normal x majorAxis, scaled by the radius ratio.
    AcGeVector3d minorAxis() const;
    double radiusRatio() const { return m_ratio; }
    double startAngle() const { return angleAtParam(m_startParam); }
    double endAngle() const { return angleAtParam(m_endParam); }
    double startParam() const { return m_startParam; }
    double endParam() const { return m_endParam; }
    // The parameter of the point in that direction; a whole number of turns
    // of the angle stays in the parameter (the angle 2 pi gives 2 pi).
    double paramAtAngle(double angle) const;
    double angleAtParam(double param) const;

    Adesk::Boolean isClosed() const override;
    Acad::ErrorStatus getStartParam(double& param) const override;
    Acad::ErrorStatus getEndParam(double& param) const override;
    Acad::ErrorStatus getPointAtParam(double param, AcGePoint3d& point) const override;
    Acad::ErrorStatus getDistAtParam(double param, double& dist) const override;

    Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override;
    Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override;

  private:
    // Start within 0 to 2 pi, end above it by at most a whole turn.
    void setParams(double start, double end);

    AcGePoint3d m_center;
    AcGeVector3d m_normal{0, 0, 1};
    AcGeVector3d m_major{1, 0, 0};
    double m_ratio = 1, m_startParam = 0, m_endParam = 6.28318530717958647692;
};
