#pragma once
// Geometric tolerances of the host's geometry library.

// The geometry classes the host runtime exports to modules.
#define GE_DLLEXPIMPORT __attribute__((visibility("default")))

class GE_DLLEXPIMPORT AcGeTol {
  public:
    AcGeTol() = default;
    double equalPoint() const { return m_equalPoint; }
    double equalVector() const { return m_equalVector; }
    void setEqualPoint(double value) { m_equalPoint = value; }
    void setEqualVector(double value) { m_equalVector = value; }

  private:
    double m_equalPoint = 1e-10;
    double m_equalVector = 1e-12;
};

struct GE_DLLEXPIMPORT AcGeContext {
    static AcGeTol gTol;
};
