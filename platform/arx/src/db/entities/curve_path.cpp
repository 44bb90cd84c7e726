#include "curve_path.h"

#include <algorithm>
#include <cmath>

#include "dbfiler.h"
#include "../dxfregistry.h"

namespace kvcurve {

AcGePoint3d pointOnCircle(const AcGePoint3d& center, const AcGeVector3d& normal, double radius,
                          double angle) {
    AcGeVector3d offset = AcGeVector3d(std::cos(angle), std::sin(angle), 0) * radius;
    return center + offset.transformBy(AcGeMatrix3d::planeToWorld(normal));
}

AcGeVector3d readNormal(const AcDbDxfFiler* filer) {
    AcGePoint3d normal(0, 0, 1);
    acdbDxfReadPoints(filer, {{210, &normal}});
    return normal.asVector().isZeroLength() ? AcGeVector3d::kZAxis : normal.asVector().normal();
}

void writeNormal(AcDbDxfFiler* filer, const AcGeVector3d& normal) {
    if (normal != AcGeVector3d::kZAxis) filer->writePoint(210, AcGePoint3d::kOrigin + normal);
}

void readCircleFields(const AcDbDxfFiler* filer, AcDbCircleData& fields) {
    AcGePoint3d center;
    acdbDxfReadPoints(filer, {{10, &center}});
    for (const AcDbDxfTag& tag : *filer) {
        if (tag.code == 40) fields.radius = filer->readDouble(tag);
        if (tag.code == 39) fields.thickness = filer->readDouble(tag);
    }
    fields.normal = readNormal(filer);
    fields.center = center.transformBy(AcGeMatrix3d::planeToWorld(fields.normal));
}

void writeCircleFields(AcDbDxfFiler* filer, const AcDbCircleData& fields) {
    if (fields.thickness != 0) filer->writeDouble(39, fields.thickness);
    AcGePoint3d center = fields.center;
    filer->writePoint(10, center.transformBy(AcGeMatrix3d::worldToPlane(fields.normal)));
    filer->writeDouble(40, fields.radius);
    writeNormal(filer, fields.normal);
}

double normalizeAngle(double angle) {
    double a = std::fmod(angle, kTwoPi);
    if (a < 0) a += kTwoPi;
    // fmod of a value a hair below a whole turn rounds up to the turn itself.
    return a >= kTwoPi ? 0.0 : a;
}

bool inRange(double param, double start, double end) {
    const double slack = 1e-10 * std::max(1.0, std::fabs(start) + std::fabs(end));
    return param >= start - slack && param <= end + slack;
}

void readRayFields(const AcDbDxfFiler* filer, AcGePoint3d& base, AcGeVector3d& direction) {
    AcGePoint3d tip;
    acdbDxfReadPoints(filer, {{10, &base}, {11, &tip}});
    if (!tip.asVector().isZeroLength()) direction = tip.asVector().normal();
}

void writeRayFields(AcDbDxfFiler* filer, const AcGePoint3d& base, const AcGeVector3d& direction) {
    filer->writePoint(10, base);
    filer->writePoint(11, AcGePoint3d::kOrigin + direction);
}

AcGeCircArc3d bulgeArc(const AcGePoint3d& p0, const AcGePoint3d& p1, double bulge,
                       const AcGeVector3d& normal) {
    // The centre lies off the chord's midpoint by (1 - b^2) / (4 b) of the
    // chord turned a quarter turn about the normal; the arc spans 4 atan b.
    const AcGeVector3d n = normal.normal();
    const AcGeVector3d chord = p1 - p0;
    const AcGePoint3d mid = p0 + chord * 0.5;
    const AcGePoint3d center = mid + n.crossProduct(chord) * ((1 - bulge * bulge) / (4 * bulge));
    const double sweep = 4 * std::atan(std::fabs(bulge));
    return AcGeCircArc3d(center, bulge > 0 ? n : -n, p0 - center, (p0 - center).length(), 0.0, sweep);
}

Path::Path(std::vector<Vertex> vertices, const AcGeVector3d& normal, bool closed)
    : m_vertices(std::move(vertices)), m_normal(normal), m_closed(closed) {}

int Path::segmentCount() const {
    const int n = static_cast<int>(m_vertices.size());
    if (n < 2) return 0;
    return m_closed ? n : n - 1;
}

bool Path::isArc(int segment) const {
    const Vertex& a = m_vertices[segment];
    const Vertex& b = m_vertices[(segment + 1) % m_vertices.size()];
    return a.bulge != 0 && !a.point.isEqualTo(b.point);
}

double Path::segmentLength(int segment) const {
    const Vertex& a = m_vertices[segment];
    const Vertex& b = m_vertices[(segment + 1) % m_vertices.size()];
    if (!isArc(segment)) return a.point.distanceTo(b.point);
    return bulgeArc(a.point, b.point, a.bulge, m_normal).length();
}

AcGePoint3d Path::pointOn(int segment, double fraction) const {
    const Vertex& a = m_vertices[segment];
    const Vertex& b = m_vertices[(segment + 1) % m_vertices.size()];
    if (fraction <= 0) return a.point;
    if (fraction >= 1) return b.point;
    if (!isArc(segment)) return a.point + (b.point - a.point) * fraction;
    const AcGeCircArc3d arc = bulgeArc(a.point, b.point, a.bulge, m_normal);
    return arc.pointAtAngle(arc.endAng() * fraction);
}

Acad::ErrorStatus Path::startParam(double& param) const {
    if (m_vertices.empty()) return Acad::eDegenerateGeometry;
    param = 0;
    return Acad::eOk;
}

Acad::ErrorStatus Path::endParam(double& param) const {
    if (m_vertices.empty()) return Acad::eDegenerateGeometry;
    param = segmentCount();
    return Acad::eOk;
}

Acad::ErrorStatus Path::pointAt(double param, AcGePoint3d& point) const {
    if (m_vertices.empty()) return Acad::eDegenerateGeometry;
    const int segments = segmentCount();
    if (!inRange(param, 0, segments)) return Acad::eInvalidInput;
    if (segments == 0) {
        point = m_vertices.front().point;
        return Acad::eOk;
    }
    const int i = std::min(std::max(static_cast<int>(std::floor(param)), 0), segments - 1);
    point = pointOn(i, param - i);
    return Acad::eOk;
}

Acad::ErrorStatus Path::distAt(double param, double& dist) const {
    if (m_vertices.empty()) return Acad::eDegenerateGeometry;
    const int segments = segmentCount();
    if (!inRange(param, 0, segments)) return Acad::eInvalidInput;
    dist = 0;
    if (segments == 0) return Acad::eOk;
    const int i = std::min(std::max(static_cast<int>(std::floor(param)), 0), segments - 1);
    for (int s = 0; s < i; ++s)
        dist += segmentLength(s);
    dist += segmentLength(i) * std::min(std::max(param - i, 0.0), 1.0);
    return Acad::eOk;
}

namespace {

// Ten-point Gauss-Legendre on [a, b].
double gauss10(const std::function<double(double)>& f, double a, double b) {
    static const double x[5] = {0.1488743389816312, 0.4333953941292472, 0.6794095682990244,
                                0.8650633666889845, 0.9739065285171717};
    static const double w[5] = {0.2955242247147529, 0.2692667193099963, 0.2190863625159820,
                                0.1494513491505806, 0.0666713443086881};
    const double mid = 0.5 * (a + b), half = 0.5 * (b - a);
    double sum = 0;
    for (int i = 0; i < 5; ++i)
        sum += w[i] * (f(mid - half * x[i]) + f(mid + half * x[i]));
    return sum * half;
}

// Splits until the halves agree with the whole; the depth bounds the work
// where they never do (a cusp, where the speed has a kink).
double refine(const std::function<double(double)>& f, double a, double b, double whole, double tolerance,
              int depth) {
    const double mid = 0.5 * (a + b);
    const double left = gauss10(f, a, mid), right = gauss10(f, mid, b);
    if (depth == 0 || std::fabs(left + right - whole) <= tolerance) return left + right;
    return refine(f, a, mid, left, tolerance, depth - 1) + refine(f, mid, b, right, tolerance, depth - 1);
}

} // namespace

double integrate(const std::function<double(double)>& f, double a, double b) {
    if (a == b) return 0;
    const double whole = gauss10(f, a, b);
    return refine(f, a, b, whole, 1e-13 * std::max(std::fabs(whole), 1e-300), 14);
}

} // namespace kvcurve
