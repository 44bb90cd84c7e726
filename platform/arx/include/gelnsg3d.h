#pragma once
// A bounded line segment of the host's geometry library.
#include "gepnt3d.h"

class GE_DLLEXPIMPORT AcGeLineSeg3d {
  public:
    AcGeLineSeg3d() = default;
    AcGeLineSeg3d(const AcGePoint3d& start, const AcGePoint3d& end) : m_start(start), m_end(end) {}
    AcGeLineSeg3d& set(const AcGePoint3d& start, const AcGePoint3d& end) {
        m_start = start;
        m_end = end;
        return *this;
    }
    AcGePoint3d startPoint() const { return m_start; }
    AcGePoint3d endPoint() const { return m_end; }
    double length() const { return m_start.distanceTo(m_end); }

  private:
    AcGePoint3d m_start, m_end;
};
