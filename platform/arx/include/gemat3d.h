#pragma once
// Affine 4x4 transformation, rows of entry[row][column]; points are columns.
#include "gepnt3d.h"

class GE_DLLEXPIMPORT AcGeMatrix3d {
  public:
    AcGeMatrix3d() { setToIdentity(); }

    static const AcGeMatrix3d kIdentity;

    AcGeMatrix3d& setToIdentity();
    AcGeMatrix3d& setToTranslation(const AcGeVector3d& v);
    AcGeMatrix3d& setToScaling(double scale, const AcGePoint3d& center = AcGePoint3d::kOrigin);
    static AcGeMatrix3d translation(const AcGeVector3d& v) { return AcGeMatrix3d().setToTranslation(v); }
    static AcGeMatrix3d scaling(double scale, const AcGePoint3d& center = AcGePoint3d::kOrigin) {
        return AcGeMatrix3d().setToScaling(scale, center);
    }
    // The object coordinate system of a planar entity with this normal, by
    // DXF's arbitrary axis algorithm: planeToWorld maps its coordinates to
    // world coordinates, worldToPlane back. The normal is made unit.
    static AcGeMatrix3d planeToWorld(const AcGeVector3d& normal);
    static AcGeMatrix3d worldToPlane(const AcGeVector3d& normal);
    AcGeMatrix3d operator*(const AcGeMatrix3d& m) const;
    AcGeMatrix3d& preMultBy(const AcGeMatrix3d& left) { return *this = left * *this; }
    AcGeMatrix3d& postMultBy(const AcGeMatrix3d& right) { return *this = *this * right; }
    bool isEqualTo(const AcGeMatrix3d& m, const AcGeTol& tol = AcGeContext::gTol) const;
    double det() const;
    bool isUniScaledOrtho(const AcGeTol& tol = AcGeContext::gTol) const;
    double operator()(int row, int column) const { return entry[row][column]; }
    double& operator()(int row, int column) { return entry[row][column]; }

    double entry[4][4];
};
