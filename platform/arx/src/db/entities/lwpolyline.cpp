#include <cmath>

#include "dbpl.h"
#include "dbfiler.h"
#include "curve_path.h"
#include "../dxfregistry.h"

ACRX_DEFINE_MEMBERS(AcDbPolyline, AcDbCurve)
static const AcDbDxfKind lwpolylineKind("LWPOLYLINE", AcDbPolyline::desc(),
                                        []() -> AcDbEntity* { return new AcDbPolyline; });

AcGePoint3d AcDbPolyline::toWorld(const AcGePoint2d& point) const {
    return AcGePoint3d(point.x, point.y, m_elevation).transformBy(AcGeMatrix3d::planeToWorld(m_normal));
}

Acad::ErrorStatus AcDbPolyline::addVertexAt(unsigned int index, const AcGePoint2d& point, double bulge,
                                            double startWidth, double endWidth) {
    if (const Acad::ErrorStatus es = beginWrite(); es != Acad::eOk) return es;
    if (index > numVerts()) return Acad::eInvalidIndex;
    const double constant = m_hasConstantWidth ? m_constantWidth : 0;
    m_vertices.insert(m_vertices.begin() + index, {point, bulge, startWidth < 0 ? constant : startWidth,
                                                   endWidth < 0 ? constant : endWidth});
    return Acad::eOk;
}

Acad::ErrorStatus AcDbPolyline::getPointAt(unsigned int index, AcGePoint3d& point) const {
    if (index >= numVerts()) return Acad::eInvalidIndex;
    point = toWorld(m_vertices[index].point);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbPolyline::getPointAt(unsigned int index, AcGePoint2d& point) const {
    if (index >= numVerts()) return Acad::eInvalidIndex;
    point = m_vertices[index].point;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbPolyline::getBulgeAt(unsigned int index, double& bulge) const {
    if (index >= numVerts()) return Acad::eInvalidIndex;
    bulge = m_vertices[index].bulge;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbPolyline::setBulgeAt(unsigned int index, double bulge) {
    if (index >= numVerts()) return Acad::eInvalidIndex;
    return kvcurve::setField(this, m_vertices[index].bulge, bulge, std::isfinite(bulge));
}

Acad::ErrorStatus AcDbPolyline::getWidthsAt(unsigned int index, double& startWidth, double& endWidth) const {
    if (index >= numVerts()) return Acad::eInvalidIndex;
    startWidth = m_vertices[index].startWidth;
    endWidth = m_vertices[index].endWidth;
    return Acad::eOk;
}

AcDbPolyline::SegType AcDbPolyline::segType(unsigned int index) const {
    const unsigned int n = numVerts();
    if (n == 0 || index >= n) return kEmpty;
    if (n == 1) return kPoint;
    if (index == n - 1 && !m_closed) return kEmpty;
    const Vertex& a = m_vertices[index];
    const Vertex& b = m_vertices[(index + 1) % n];
    if (a.point.isEqualTo(b.point)) return kCoincident;
    return a.bulge != 0 ? kArc : kLine;
}

Acad::ErrorStatus AcDbPolyline::getLineSegAt(unsigned int index, AcGeLineSeg3d& line) const {
    const SegType type = segType(index);
    if (type == kEmpty || type == kPoint) return Acad::eInvalidIndex;
    if (type != kLine) return Acad::eNotApplicable;
    line.set(toWorld(m_vertices[index].point), toWorld(m_vertices[(index + 1) % numVerts()].point));
    return Acad::eOk;
}

Acad::ErrorStatus AcDbPolyline::getArcSegAt(unsigned int index, AcGeCircArc3d& arc) const {
    const SegType type = segType(index);
    if (type == kEmpty || type == kPoint) return Acad::eInvalidIndex;
    if (type != kArc) return Acad::eNotApplicable;
    const Vertex& a = m_vertices[index];
    arc = kvcurve::bulgeArc(toWorld(a.point), toWorld(m_vertices[(index + 1) % numVerts()].point), a.bulge,
                            m_normal);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbPolyline::setClosed(Adesk::Boolean closed) {
    return kvcurve::setField(this, m_closed, static_cast<bool>(closed));
}

Acad::ErrorStatus AcDbPolyline::setElevation(double elevation) {
    return kvcurve::setField(this, m_elevation, elevation, std::isfinite(elevation));
}

Acad::ErrorStatus AcDbPolyline::setNormal(const AcGeVector3d& normal) {
    return kvcurve::setNormal(this, m_normal, normal);
}

Acad::ErrorStatus AcDbPolyline::setThickness(double thickness) {
    return kvcurve::setField(this, m_thickness, thickness, std::isfinite(thickness));
}

Acad::ErrorStatus AcDbPolyline::getConstantWidth(double& width) const {
    if (!m_hasConstantWidth) return Acad::eInvalidInput;
    width = m_constantWidth;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbPolyline::setConstantWidth(double width) {
    if (const Acad::ErrorStatus es = kvcurve::setField(this, m_constantWidth, width, width >= 0);
        es != Acad::eOk)
        return es;
    m_hasConstantWidth = true;
    for (Vertex& v : m_vertices)
        v.startWidth = v.endWidth = width;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbPolyline::setPlinegen(Adesk::Boolean plinegen) {
    return kvcurve::setField(this, m_plinegen, static_cast<bool>(plinegen));
}

namespace {

kvcurve::Path pathOf(const AcDbPolyline& polyline) {
    std::vector<kvcurve::Path::Vertex> vertices(polyline.numVerts());
    for (unsigned int i = 0; i < polyline.numVerts(); ++i) {
        polyline.getPointAt(i, vertices[i].point);
        polyline.getBulgeAt(i, vertices[i].bulge);
    }
    return kvcurve::Path(std::move(vertices), polyline.normal(), polyline.isClosed());
}

} // namespace

Acad::ErrorStatus AcDbPolyline::getStartParam(double& param) const {
    return pathOf(*this).startParam(param);
}

Acad::ErrorStatus AcDbPolyline::getEndParam(double& param) const {
    return pathOf(*this).endParam(param);
}

Acad::ErrorStatus AcDbPolyline::getPointAtParam(double param, AcGePoint3d& point) const {
    return pathOf(*this).pointAt(param, point);
}

Acad::ErrorStatus AcDbPolyline::getDistAtParam(double param, double& dist) const {
    return pathOf(*this).distAt(param, dist);
}

Acad::ErrorStatus AcDbPolyline::dxfInFields(AcDbDxfFiler* filer) {
    AcDbEntity::dxfInFields(filer);
    m_normal = kvcurve::readNormal(filer);
    // A vertex begins at its x (10); the groups after it are its own.
    for (const AcDbDxfTag& tag : *filer) {
        switch (tag.code) {
        case 70: {
            const long flags = filer->readInt(tag);
            m_closed = flags & 1;
            m_plinegen = flags & 128;
            break;
        }
        case 43:
            m_hasConstantWidth = true;
            m_constantWidth = filer->readDouble(tag);
            break;
        case 38:
            m_elevation = filer->readDouble(tag);
            break;
        case 39:
            m_thickness = filer->readDouble(tag);
            break;
        case 10:
            m_vertices.push_back({AcGePoint2d(filer->readDouble(tag), 0), 0, 0, 0});
            break;
        case 20:
        case 40:
        case 41:
        case 42: {
            if (m_vertices.empty()) break;
            Vertex& v = m_vertices.back();
            const double value = filer->readDouble(tag);
            (tag.code == 20   ? v.point.y
             : tag.code == 40 ? v.startWidth
             : tag.code == 41 ? v.endWidth
                              : v.bulge) = value;
            break;
        }
        default:
            break;
        }
    }
    if (m_hasConstantWidth)
        for (Vertex& v : m_vertices)
            v.startWidth = v.endWidth = m_constantWidth;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbPolyline::dxfOutFields(AcDbDxfFiler* filer) const {
    AcDbEntity::dxfOutFields(filer);
    filer->writeSubclass("AcDbPolyline");
    filer->writeInt(90, static_cast<long>(m_vertices.size()));
    filer->writeInt(70, (m_closed ? 1 : 0) | (m_plinegen ? 128 : 0));
    if (m_hasConstantWidth) filer->writeDouble(43, m_constantWidth);
    if (m_elevation != 0) filer->writeDouble(38, m_elevation);
    if (m_thickness != 0) filer->writeDouble(39, m_thickness);
    bool widths = false;
    for (const Vertex& v : m_vertices)
        widths |= !m_hasConstantWidth && (v.startWidth != 0 || v.endWidth != 0);
    for (const Vertex& v : m_vertices) {
        filer->writeDouble(10, v.point.x);
        filer->writeDouble(20, v.point.y);
        if (widths) {
            filer->writeDouble(40, v.startWidth);
            filer->writeDouble(41, v.endWidth);
        }
        if (v.bulge != 0) filer->writeDouble(42, v.bulge);
    }
    kvcurve::writeNormal(filer, m_normal);
    return Acad::eOk;
}
