#pragma once
#include "acarray.h"
#include "gegbl.h"

class GE_DLLEXPIMPORT AcGePoint2d {
  public:
    AcGePoint2d() = default;
    AcGePoint2d(double xx, double yy) : x(xx), y(yy) {}

    static const AcGePoint2d kOrigin;

    bool isEqualTo(const AcGePoint2d& p, const AcGeTol& tol = AcGeContext::gTol) const;
    AcGePoint2d& set(double xx, double yy) {
        x = xx, y = yy;
        return *this;
    }
    bool operator==(const AcGePoint2d& p) const { return isEqualTo(p); }
    bool operator!=(const AcGePoint2d& p) const { return !isEqualTo(p); }

    double x = 0, y = 0;
};

typedef AcArray<AcGePoint2d> AcGePoint2dArray;
