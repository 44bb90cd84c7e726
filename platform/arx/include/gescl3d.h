#pragma once
// Scale factors along the three axes.
#include "adesk.h"

class AcGeScale3d {
  public:
    AcGeScale3d() = default;
    AcGeScale3d(double x, double y, double z) : sx(x), sy(y), sz(z) {}
    double operator[](unsigned int i) const { return i == 0 ? sx : i == 1 ? sy : sz; }
    bool operator==(const AcGeScale3d& other) const {
        return sx == other.sx && sy == other.sy && sz == other.sz;
    }
    double sx = 1, sy = 1, sz = 1;
};
