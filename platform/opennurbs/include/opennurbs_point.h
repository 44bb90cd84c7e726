#pragma once

#include "opennurbs_system.h"
#include "opennurbs_array.h"

class ON_3fPoint;
class ON_3dVector;
class ON_3fVector;

class ON_CLASS ON_2fPoint {
  public:
    float x = 0.0f, y = 0.0f;
    ON_2fPoint() = default;
    ON_2fPoint(float x_, float y_) : x(x_), y(y_) {}
};

class ON_CLASS ON_3dPoint {
  public:
    double x = 0.0, y = 0.0, z = 0.0;

    ON_3dPoint() = default;
    ON_3dPoint(double x_, double y_, double z_) : x(x_), y(y_), z(z_) {}
    ON_3dPoint(const ON_3fPoint& p);
    explicit ON_3dPoint(const ON_3dVector& v);
    explicit ON_3dPoint(const double* xyz) : x(xyz[0]), y(xyz[1]), z(xyz[2]) {}

    static const ON_3dPoint Origin;
    static const ON_3dPoint UnsetPoint;

    double& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }
    double operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }

    ON_3dPoint operator+(const ON_3dVector& v) const;
    ON_3dPoint operator-(const ON_3dVector& v) const;
    ON_3dVector operator-(const ON_3dPoint& p) const;
    ON_3dPoint operator*(double s) const { return ON_3dPoint(x * s, y * s, z * s); }
    ON_3dPoint& operator+=(const ON_3dVector& v);
    ON_3dPoint& operator-=(const ON_3dVector& v);
    bool operator==(const ON_3dPoint& p) const { return x == p.x && y == p.y && z == p.z; }
    bool operator!=(const ON_3dPoint& p) const { return !(*this == p); }

    // Finite coordinates, none of them ON_UNSET_VALUE.
    bool IsValid() const;
    double DistanceTo(const ON_3dPoint& p) const;
    void Set(double x_, double y_, double z_) { x = x_, y = y_, z = z_; }
};

class ON_CLASS ON_3fPoint {
  public:
    float x = 0.0f, y = 0.0f, z = 0.0f;

    ON_3fPoint() = default;
    ON_3fPoint(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
    // Rounds to single precision, as openNURBS stores mesh vertices.
    explicit ON_3fPoint(const ON_3dPoint& p)
        : x(static_cast<float>(p.x)), y(static_cast<float>(p.y)), z(static_cast<float>(p.z)) {}
    ON_3fPoint& operator=(const ON_3dPoint& p) {
        x = static_cast<float>(p.x), y = static_cast<float>(p.y), z = static_cast<float>(p.z);
        return *this;
    }

    float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }
    float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }
    bool operator==(const ON_3fPoint& p) const { return x == p.x && y == p.y && z == p.z; }
    bool operator!=(const ON_3fPoint& p) const { return !(*this == p); }

    bool IsValid() const;
    double DistanceTo(const ON_3fPoint& p) const;
};

class ON_CLASS ON_3dVector {
  public:
    double x = 0.0, y = 0.0, z = 0.0;

    ON_3dVector() = default;
    ON_3dVector(double x_, double y_, double z_) : x(x_), y(y_), z(z_) {}
    ON_3dVector(const ON_3fVector& v);
    explicit ON_3dVector(const ON_3dPoint& p) : x(p.x), y(p.y), z(p.z) {}

    static const ON_3dVector ZeroVector;
    static const ON_3dVector XAxis;
    static const ON_3dVector YAxis;
    static const ON_3dVector ZAxis;

    ON_3dVector operator+(const ON_3dVector& v) const { return ON_3dVector(x + v.x, y + v.y, z + v.z); }
    ON_3dVector operator-(const ON_3dVector& v) const { return ON_3dVector(x - v.x, y - v.y, z - v.z); }
    ON_3dVector operator-() const { return ON_3dVector(-x, -y, -z); }
    ON_3dVector operator*(double s) const { return ON_3dVector(x * s, y * s, z * s); }
    ON_3dVector operator/(double s) const { return ON_3dVector(x / s, y / s, z / s); }
    double operator*(const ON_3dVector& v) const { return x * v.x + y * v.y + z * v.z; }
    double& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }
    double operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }
    bool operator==(const ON_3dVector& v) const { return x == v.x && y == v.y && z == v.z; }
    bool operator!=(const ON_3dVector& v) const { return !(*this == v); }

    bool IsValid() const;
    double Length() const;
    // Scales to length 1; false (and unchanged) for a zero vector.
    bool Unitize();
    bool IsZero() const { return x == 0.0 && y == 0.0 && z == 0.0; }
    // Becomes a vector perpendicular to v, of about v's length: the component
    // of v smallest in magnitude is set to 0 and the other two are swapped,
    // one of them negated. False when v is zero.
    bool PerpendicularTo(const ON_3dVector& v);
};

class ON_CLASS ON_3fVector {
  public:
    float x = 0.0f, y = 0.0f, z = 0.0f;

    ON_3fVector() = default;
    ON_3fVector(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
    explicit ON_3fVector(const ON_3dVector& v)
        : x(static_cast<float>(v.x)), y(static_cast<float>(v.y)), z(static_cast<float>(v.z)) {}

    bool operator==(const ON_3fVector& v) const { return x == v.x && y == v.y && z == v.z; }
    bool operator!=(const ON_3fVector& v) const { return !(*this == v); }
};

ON_DECL ON_3dPoint operator*(double s, const ON_3dPoint& p);
ON_DECL ON_3dVector operator*(double s, const ON_3dVector& v);
ON_DECL ON_3dVector ON_CrossProduct(const ON_3dVector& a, const ON_3dVector& b);
ON_DECL double ON_DotProduct(const ON_3dVector& a, const ON_3dVector& b);

// A homogeneous point: the Euclidean point is (x/w, y/w, z/w).
class ON_CLASS ON_4dPoint {
  public:
    double x = 0.0, y = 0.0, z = 0.0, w = 1.0;

    ON_4dPoint() = default;
    ON_4dPoint(double x_, double y_, double z_, double w_) : x(x_), y(y_), z(z_), w(w_) {}
    // The point with weight 1.
    explicit ON_4dPoint(const ON_3dPoint& p) : x(p.x), y(p.y), z(p.z), w(1.0) {}
};

// An interval of parameters m_t[0] to m_t[1]; decreasing intervals are allowed.
class ON_CLASS ON_Interval {
  public:
    double m_t[2];

    // Unset: both ends ON_UNSET_VALUE.
    ON_Interval() : m_t{ON_UNSET_VALUE, ON_UNSET_VALUE} {}
    ON_Interval(double t0, double t1) : m_t{t0, t1} {}

    double& operator[](int i) { return m_t[i == 0 ? 0 : 1]; }
    double operator[](int i) const { return m_t[i == 0 ? 0 : 1]; }
    void Set(double t0, double t1) { m_t[0] = t0, m_t[1] = t1; }
    double Min() const { return m_t[0] <= m_t[1] ? m_t[0] : m_t[1]; }
    double Max() const { return m_t[0] <= m_t[1] ? m_t[1] : m_t[0]; }
    double Length() const { return m_t[1] - m_t[0]; }
    bool IsIncreasing() const { return m_t[0] < m_t[1] && IsValid(); }
    // Both ends set and finite.
    bool IsValid() const;
    // (1 - x) m_t[0] + x m_t[1]: 0 gives the start, 1 the end.
    double ParameterAt(double x) const;
    // The inverse of ParameterAt; ON_UNSET_VALUE for an interval of length 0.
    double NormalizedParameterAt(double t) const;
    bool Includes(double t) const { return Min() <= t && t <= Max(); }
};

class ON_CLASS ON_3dPointArray : public ON_SimpleArray<ON_3dPoint> {
  public:
    ON_3dPointArray() = default;
    explicit ON_3dPointArray(int initial_capacity) : ON_SimpleArray<ON_3dPoint>(initial_capacity) {}
};

class ON_CLASS ON_3fPointArray : public ON_SimpleArray<ON_3fPoint> {
  public:
    ON_3fPointArray() = default;
    explicit ON_3fPointArray(int initial_capacity) : ON_SimpleArray<ON_3fPoint>(initial_capacity) {}
};

class ON_CLASS ON_3fVectorArray : public ON_SimpleArray<ON_3fVector> {
  public:
    ON_3fVectorArray() = default;
    explicit ON_3fVectorArray(int initial_capacity) : ON_SimpleArray<ON_3fVector>(initial_capacity) {}
};

class ON_CLASS ON_2fPointArray : public ON_SimpleArray<ON_2fPoint> {
  public:
    ON_2fPointArray() = default;
    explicit ON_2fPointArray(int initial_capacity) : ON_SimpleArray<ON_2fPoint>(initial_capacity) {}
};
