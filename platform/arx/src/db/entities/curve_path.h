#pragma once
// What the curve entities share: angles kept within a turn, parameter
// ranges, circular arcs from polyline bulges, paths of straight and bulged
// segments walked by vertex index, and lengths by quadrature.
#include <functional>
#include <vector>

#include "acadstrc.h"
#include "dbents.h"
#include "gearc3d.h"
#include "gemat3d.h"

class AcDbDxfFiler;

namespace kvcurve {

// A setter's work on an entity: it must be open for write, and a value
// that is not acceptable is refused with eInvalidInput.
template <class T>
Acad::ErrorStatus setField(AcDbObject* entity, T& field, const T& value, bool acceptable = true) {
    if (const Acad::ErrorStatus es = entity->assertWriteEnabled(); es != Acad::eOk) return es;
    if (!acceptable) return Acad::eInvalidInput;
    field = value;
    return Acad::eOk;
}

// The normal of a planar entity, kept unit; a zero vector is refused.
inline Acad::ErrorStatus setNormal(AcDbObject* entity, AcGeVector3d& field, const AcGeVector3d& value) {
    return setField(entity, field, value.normal(), !value.isZeroLength());
}

constexpr double kTwoPi = 6.28318530717958647692;

// The same direction as an angle within [0, 2 pi).
double normalizeAngle(double angle);
// The parameter lies within [start, end], allowing for the rounding of a
// parameter computed by steps.
bool inRange(double param, double start, double end);

// A point of the circle about the centre in the plane of the normal, at an
// angle from the normal's arbitrary axis direction.
AcGePoint3d pointOnCircle(const AcGePoint3d& center, const AcGeVector3d& normal, double radius, double angle);

// The groups circles and arcs share: centre (10, in the object coordinate
// system of the normal), thickness (39), radius (40) and normal (210).
void readCircleFields(const AcDbDxfFiler* filer, AcDbCircleData& fields);
void writeCircleFields(AcDbDxfFiler* filer, const AcDbCircleData& fields);
// The normal (210) of a planar entity, unit; Z where the file has none.
AcGeVector3d readNormal(const AcDbDxfFiler* filer);
// Written only where it is not Z, as DXF's default.
void writeNormal(AcDbDxfFiler* filer, const AcGeVector3d& normal);

// Base point (10) and direction (11) of rays and construction lines; the
// direction is made unit and a zero one leaves the given one.
void readRayFields(const AcDbDxfFiler* filer, AcGePoint3d& base, AcGeVector3d& direction);
void writeRayFields(AcDbDxfFiler* filer, const AcGePoint3d& base, const AcGeVector3d& direction);

// The arc a polyline bulge makes from p0 to p1 in the plane of the normal:
// counter-clockwise about its own normal (the plane's, turned round for a
// negative bulge), from angle 0 at p0.
AcGeCircArc3d bulgeArc(const AcGePoint3d& p0, const AcGePoint3d& p1, double bulge,
                       const AcGeVector3d& normal);

// A polyline path through vertices in world coordinates, segment i from
// vertex i to vertex i + 1 (the closing one back to vertex 0 last), an arc
// where the vertex's bulge is not 0. Parameter i + f lies at fraction f of
// segment i (of its angle on an arc).
class Path {
  public:
    struct Vertex {
        AcGePoint3d point;
        double bulge;
    };
    Path(std::vector<Vertex> vertices, const AcGeVector3d& normal, bool closed);
    // eDegenerateGeometry without vertices.
    Acad::ErrorStatus startParam(double& param) const;
    Acad::ErrorStatus endParam(double& param) const;
    Acad::ErrorStatus pointAt(double param, AcGePoint3d& point) const;
    Acad::ErrorStatus distAt(double param, double& dist) const;

  private:
    int segmentCount() const;
    bool isArc(int segment) const;
    double segmentLength(int segment) const;
    AcGePoint3d pointOn(int segment, double fraction) const;

    std::vector<Vertex> m_vertices;
    AcGeVector3d m_normal;
    bool m_closed;
};

// The integral of a smooth function over [a, b] to about 1e-12 relative,
// by Gauss-Legendre on halves until they agree.
double integrate(const std::function<double(double)>& f, double a, double b);

} // namespace kvcurve
