#pragma once
// A circular arc of the host's geometry library: counter-clockwise about its
// normal from startAng to endAng, angles measured from refVec.
#include "gepnt3d.h"

class GE_DLLEXPIMPORT AcGeCircArc3d {
  public:
    AcGeCircArc3d() = default;
    AcGeCircArc3d(const AcGePoint3d& center, const AcGeVector3d& normal, const AcGeVector3d& refVec,
                  double radius, double startAngle, double endAngle) {
        set(center, normal, refVec, radius, startAngle, endAngle);
    }
    // The normal is made unit and refVec made unit and perpendicular to it.
    AcGeCircArc3d& set(const AcGePoint3d& center, const AcGeVector3d& normal, const AcGeVector3d& refVec,
                       double radius, double startAngle, double endAngle);

    AcGePoint3d center() const { return m_center; }
    AcGeVector3d normal() const { return m_normal; }
    AcGeVector3d refVec() const { return m_refVec; }
    double radius() const { return m_radius; }
    double startAng() const { return m_startAngle; }
    double endAng() const { return m_endAngle; }
    AcGePoint3d startPoint() const { return pointAtAngle(m_startAngle); }
    AcGePoint3d endPoint() const { return pointAtAngle(m_endAngle); }
    // The point at an angle about the normal from refVec.
    AcGePoint3d pointAtAngle(double angle) const;
    double length() const { return m_radius * (m_endAngle - m_startAngle); }

  private:
    AcGePoint3d m_center;
    AcGeVector3d m_normal{0, 0, 1};
    AcGeVector3d m_refVec{1, 0, 0};
    double m_radius = 0, m_startAngle = 0, m_endAngle = 0;
};
