#pragma once

#include "opennurbs_point.h"

// A 4x4 transformation, row-major (m_xform[row][column]), applied to column
// vectors: a point (x, y, z, 1) maps to m_xform * (x, y, z, 1).
class ON_CLASS ON_Xform {
  public:
    double m_xform[4][4];

    // The zero matrix, as openNURBS's default constructor leaves it.
    ON_Xform();
    // Diagonal d, d, d, 1.
    explicit ON_Xform(double d);

    static const ON_Xform IdentityTransformation;
    static ON_Xform TranslationTransformation(const ON_3dVector& delta);

    void Identity();
    void Translation(const ON_3dVector& delta);
    bool IsIdentity() const;

    double* operator[](int i) { return m_xform[i]; }
    const double* operator[](int i) const { return m_xform[i]; }
    ON_3dPoint operator*(const ON_3dPoint& p) const;
    // Directions ignore the translation column.
    ON_3dVector operator*(const ON_3dVector& v) const;
};

// Maps count points of dimension 3, stride doubles apart: Euclidean ones
// (is_rat false) as points, homogeneous ones (x, y, z, w) by the whole
// matrix. False for another dimension or a null list.
ON_DECL bool ON_TransformPointList(int dim, bool is_rat, int count, int stride, double* point,
                                   const ON_Xform& xform);
