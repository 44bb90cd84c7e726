/*
 * Holds small shared services: file open and close that tolerate null arguments, a CRC-32 built on
 * zlib, and validity tests that reject non-finite values and both signs of ON_UNSET_VALUE. On
 * these rest 3D point and vector arithmetic, intervals, and 4 by 4 homogeneous transforms applied
 * to points, vectors and CV lists. Bounding boxes start empty and grow point by point. The object
 * base classes follow, whose Translate builds a translation transform and hands it to Transform.
 */
#include "opennurbs.h"

#include <cmath>
#include <zlib.h>

FILE* ON::OpenFile(const char* filename, const char* filemode) {
    // A null name or mode gives nullptr; CloseFile(nullptr) gives -1.
    return (filename && filemode) ? std::fopen(filename, filemode) : nullptr;
}

int ON::CloseFile(FILE* fp) {
    return fp ? std::fclose(fp) : -1;
}

ON__UINT32 ON_CRC32(ON__UINT32 current_remainder, std::size_t sizeof_buffer, const void* buffer) {
    // zlib's crc32 takes at most 4 GiB per call.
    const unsigned char* p = static_cast<const unsigned char*>(buffer);
    uLong crc = current_remainder;
    // Chunks of at most 0x40000000 bytes keep n within uInt; a null buffer returns
    // current_remainder unchanged.
    while (sizeof_buffer > 0 && p) {
        const uInt n = sizeof_buffer > 0x40000000u ? 0x40000000u : static_cast<uInt>(sizeof_buffer);
        crc = crc32(crc, p, n);
        p += n;
        sizeof_buffer -= n;
    }
    return static_cast<ON__UINT32>(crc);
}

bool ON_IsValid(double x) {
    return std::isfinite(x) && x != ON_UNSET_VALUE && x != -ON_UNSET_VALUE;
}
bool ON_IsValidFloat(float x) {
    return std::isfinite(x) && x != ON_UNSET_FLOAT && x != -ON_UNSET_FLOAT;
}

// points and vectors

const ON_3dPoint ON_3dPoint::Origin(0.0, 0.0, 0.0);
const ON_3dPoint ON_3dPoint::UnsetPoint(ON_UNSET_VALUE, ON_UNSET_VALUE, ON_UNSET_VALUE);
const ON_3dVector ON_3dVector::ZeroVector(0.0, 0.0, 0.0);
const ON_3dVector ON_3dVector::XAxis(1.0, 0.0, 0.0);
const ON_3dVector ON_3dVector::YAxis(0.0, 1.0, 0.0);
const ON_3dVector ON_3dVector::ZAxis(0.0, 0.0, 1.0);

ON_3dPoint::ON_3dPoint(const ON_3fPoint& p) : x(p.x), y(p.y), z(p.z) {}
ON_3dPoint::ON_3dPoint(const ON_3dVector& v) : x(v.x), y(v.y), z(v.z) {}
ON_3dPoint ON_3dPoint::operator+(const ON_3dVector& v) const {
    return ON_3dPoint(x + v.x, y + v.y, z + v.z);
}
ON_3dPoint ON_3dPoint::operator-(const ON_3dVector& v) const {
    return ON_3dPoint(x - v.x, y - v.y, z - v.z);
}
ON_3dVector ON_3dPoint::operator-(const ON_3dPoint& p) const {
    return ON_3dVector(x - p.x, y - p.y, z - p.z);
}
ON_3dPoint& ON_3dPoint::operator+=(const ON_3dVector& v) {
    x += v.x, y += v.y, z += v.z;
    return *this;
}
ON_3dPoint& ON_3dPoint::operator-=(const ON_3dVector& v) {
    x -= v.x, y -= v.y, z -= v.z;
    return *this;
}
bool ON_3dPoint::IsValid() const {
    return ON_IsValid(x) && ON_IsValid(y) && ON_IsValid(z);
}
double ON_3dPoint::DistanceTo(const ON_3dPoint& p) const {
    return (p - *this).Length();
}

bool ON_3fPoint::IsValid() const {
    return ON_IsValidFloat(x) && ON_IsValidFloat(y) && ON_IsValidFloat(z);
}
double ON_3fPoint::DistanceTo(const ON_3fPoint& p) const {
    return ON_3dPoint(p).DistanceTo(ON_3dPoint(*this));
}

ON_3dVector::ON_3dVector(const ON_3fVector& v) : x(v.x), y(v.y), z(v.z) {}
bool ON_3dVector::IsValid() const {
    return ON_IsValid(x) && ON_IsValid(y) && ON_IsValid(z);
}
double ON_3dVector::Length() const {
    return std::sqrt(x * x + y * y + z * z);
}
bool ON_3dVector::Unitize() {
    const double len = Length();
    // A zero, NaN or infinite length fails and leaves the vector unchanged.
    if (!(len > 0.0) || !std::isfinite(len)) return false;
    x /= len, y /= len, z /= len;
    return true;
}

bool ON_3dVector::PerpendicularTo(const ON_3dVector& v) {
    // i: the component largest in magnitude, j: the next, k: the smallest,
    // with ties broken as openNURBS breaks them, so that planes made from a
    // normal get openNURBS's x axis.
    const double ax = std::fabs(v.x), ay = std::fabs(v.y), az = std::fabs(v.z);
    int i, j, k;
    if (ay > ax) {
        if (az > ay)
            i = 2, j = 1, k = 0;
        else if (az >= ax)
            i = 1, j = 2, k = 0;
        else
            i = 1, j = 0, k = 2;
    } else if (az > ax) {
        i = 2, j = 0, k = 1;
    } else if (az > ay) {
        i = 0, j = 2, k = 1;
    } else {
        i = 0, j = 1, k = 2;
    }
    // Swaps the two largest components with a sign change and zeroes the smallest, so the dot
    // product with v is zero: v = (3, 1, 2) gives (-2, 0, 3). Fails when v is zero.
    const double a = v[i], b = -v[j];
    (*this)[i] = b;
    (*this)[j] = a;
    (*this)[k] = 0.0;
    return a != 0.0;
}

ON_3dVector ON_CrossProduct(const ON_3dVector& a, const ON_3dVector& b) {
    return ON_3dVector(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

double ON_DotProduct(const ON_3dVector& a, const ON_3dVector& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

bool ON_Interval::IsValid() const {
    return ON_IsValid(m_t[0]) && ON_IsValid(m_t[1]);
}

double ON_Interval::ParameterAt(double x) const {
    // x = 0 gives m_t[0] and x = 1 gives m_t[1]; NormalizedParameterAt is the inverse.
    return (1.0 - x) * m_t[0] + x * m_t[1];
}

double ON_Interval::NormalizedParameterAt(double t) const {
    const double length = Length();
    // A zero-length interval gives ON_UNSET_VALUE.
    return length != 0.0 ? (t - m_t[0]) / length : ON_UNSET_VALUE;
}

ON_3dPoint operator*(double s, const ON_3dPoint& p) {
    return p * s;
}
ON_3dVector operator*(double s, const ON_3dVector& v) {
    return v * s;
}
// transformations

ON_Xform::ON_Xform() : ON_Xform(0.0) {
    // The delegated constructor puts 1 at [3][3]; clearing it makes the default transform all
    // zeros.
    m_xform[3][3] = 0.0;
}
// Puts d on the diagonal for the three coordinates and 1 at [3][3]: ON_Xform(2.0) scales points by
// 2 about the origin.
ON_Xform::ON_Xform(double d) {
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            m_xform[i][j] = (i == j) ? (i == 3 ? 1.0 : d) : 0.0;
}

const ON_Xform ON_Xform::IdentityTransformation(1.0);

ON_Xform ON_Xform::TranslationTransformation(const ON_3dVector& delta) {
    ON_Xform xf;
    xf.Translation(delta);
    return xf;
}

void ON_Xform::Identity() {
    *this = ON_Xform(1.0);
}

void ON_Xform::Translation(const ON_3dVector& delta) {
    Identity();
    // The translation goes in the last column.
    m_xform[0][3] = delta.x;
    m_xform[1][3] = delta.y;
    m_xform[2][3] = delta.z;
}

bool ON_Xform::IsIdentity() const {
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            if (m_xform[i][j] != (i == j ? 1.0 : 0.0)) return false;
    return true;
}

ON_3dPoint ON_Xform::operator*(const ON_3dPoint& p) const {
    const double* m0 = m_xform[0];
    const double* m1 = m_xform[1];
    const double* m2 = m_xform[2];
    const double* m3 = m_xform[3];
    double w = m3[0] * p.x + m3[1] * p.y + m3[2] * p.z + m3[3];
    // Homogeneous divide by the mapped w; when w is 0 the coordinates come back undivided.
    w = (w != 0.0) ? 1.0 / w : 1.0;
    return ON_3dPoint(w * (m0[0] * p.x + m0[1] * p.y + m0[2] * p.z + m0[3]),
                      w * (m1[0] * p.x + m1[1] * p.y + m1[2] * p.z + m1[3]),
                      w * (m2[0] * p.x + m2[1] * p.y + m2[2] * p.z + m2[3]));
}

ON_3dVector ON_Xform::operator*(const ON_3dVector& v) const {
    // Uses only the upper-left 3 by 3 block, so translation and perspective do not affect vectors.
    return ON_3dVector(m_xform[0][0] * v.x + m_xform[0][1] * v.y + m_xform[0][2] * v.z,
                       m_xform[1][0] * v.x + m_xform[1][1] * v.y + m_xform[1][2] * v.z,
                       m_xform[2][0] * v.x + m_xform[2][1] * v.y + m_xform[2][2] * v.z);
}

bool ON_TransformPointList(int dim, bool is_rat, int count, int stride, double* point,
                           const ON_Xform& xform) {
    // For rational lists the stride must also hold the weight.
    if (dim != 3 || !point || stride < (is_rat ? 4 : 3)) return false;
    for (int i = 0; i < count; ++i, point += stride) {
        const double in[4] = {point[0], point[1], point[2], is_rat ? point[3] : 1.0};
        double out[4];
        for (int r = 0; r < 4; ++r)
            out[r] = xform[r][0] * in[0] + xform[r][1] * in[1] + xform[r][2] * in[2] + xform[r][3] * in[3];
        // Rational points keep the mapped w as their weight; non-rational points are divided by it
        // unless it is 0.
        const double w = is_rat ? 1.0 : (out[3] != 0.0 ? 1.0 / out[3] : 1.0);
        for (int k = 0; k < (is_rat ? 4 : 3); ++k)
            point[k] = out[k] * w;
    }
    return true;
}

// bounding boxes

ON_BoundingBox::ON_BoundingBox() : m_min(1.0, 0.0, 0.0), m_max(-1.0, 0.0, 0.0) {}

// The default constructor sets m_min.x above m_max.x, so this box fails IsValid and counts as
// empty.
const ON_BoundingBox ON_BoundingBox::EmptyBoundingBox;

bool ON_BoundingBox::IsValid() const {
    return m_min.IsValid() && m_max.IsValid() && m_min.x <= m_max.x && m_min.y <= m_max.y &&
           m_min.z <= m_max.z;
}

bool ON_BoundingBox::Set(const ON_3dPoint& p, bool bGrowBox) {
    if (!p.IsValid()) return false;
    // An empty box, or bGrowBox false, restarts the box at p; invalid points are refused.
    if (!bGrowBox || !IsValid()) {
        m_min = m_max = p;
        return true;
    }
    m_min.x = p.x < m_min.x ? p.x : m_min.x;
    m_min.y = p.y < m_min.y ? p.y : m_min.y;
    m_min.z = p.z < m_min.z ? p.z : m_min.z;
    m_max.x = p.x > m_max.x ? p.x : m_max.x;
    m_max.y = p.y > m_max.y ? p.y : m_max.y;
    m_max.z = p.z > m_max.z ? p.z : m_max.z;
    return true;
}

// objects

ON_Object::~ON_Object() = default;
ON::object_type ON_Object::ObjectType() const {
    return ON::unknown_object_type;
}
ON_Geometry::~ON_Geometry() = default;
bool ON_Geometry::Translate(const ON_3dVector& delta) {
    if (!delta.IsValid()) return false;
    // A zero translation returns true without calling Transform.
    if (delta == ON_3dVector::ZeroVector) return true;
    return Transform(ON_Xform::TranslationTransformation(delta));
}
