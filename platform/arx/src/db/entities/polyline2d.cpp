#include <cmath>

#include "../dbimpl.h"
#include "../dxfregistry.h"
#include "curve_path.h"

ACRX_DEFINE_MEMBERS(AcDb2dPolyline, AcDbCurve)
ACRX_DEFINE_MEMBERS(AcDb2dVertex, AcDbVertex)
static const AcDbDxfKind polyline2dKind(
    "POLYLINE", AcDb2dPolyline::desc(), []() -> AcDbEntity* { return new AcDb2dPolyline; },
    AcDbDxfKind::kPlainPolyline);

AcDb2dVertex::AcDb2dVertex(const AcGePoint3d& position, double bulge, double startWidth, double endWidth,
                           double tangent)
    : AcDbVertex(position), m_bulge(bulge), m_startWidth(startWidth), m_endWidth(endWidth),
      m_tangent(tangent) {}

AcDb::Vertex2dType AcDb2dVertex::vertexType() const {
    if (m_flags & 16) return AcDb::k2dSplineCtlVertex;
    if (m_flags & 8) return AcDb::k2dSplineFitVertex;
    if (m_flags & 1) return AcDb::k2dCurveFitVertex;
    return AcDb::k2dVertex;
}

Acad::ErrorStatus AcDb2dVertex::setBulge(double bulge) {
    return kvcurve::setField(this, m_bulge, bulge, std::isfinite(bulge));
}

Acad::ErrorStatus AcDb2dVertex::setStartWidth(double width) {
    return kvcurve::setField(this, m_startWidth, width, width >= 0);
}

Acad::ErrorStatus AcDb2dVertex::setEndWidth(double width) {
    return kvcurve::setField(this, m_endWidth, width, width >= 0);
}

Acad::ErrorStatus AcDb2dVertex::setTangent(double tangent) {
    if (const Acad::ErrorStatus es = kvcurve::setField(this, m_tangent, tangent, std::isfinite(tangent));
        es != Acad::eOk)
        return es;
    m_flags |= 2;
    return Acad::eOk;
}

Acad::ErrorStatus AcDb2dVertex::dxfInFields(AcDbDxfFiler* filer) {
    AcDbVertex::dxfInFields(filer);
    for (const AcDbDxfTag& tag : *filer) {
        if (tag.code == 40) m_startWidth = filer->readDouble(tag);
        if (tag.code == 41) m_endWidth = filer->readDouble(tag);
        if (tag.code == 42) m_bulge = filer->readDouble(tag);
        if (tag.code == 50) m_tangent = filer->readDouble(tag);
        if (tag.code == 70) m_flags = static_cast<int>(filer->readInt(tag));
    }
    return Acad::eOk;
}

Acad::ErrorStatus AcDb2dVertex::dxfOutFields(AcDbDxfFiler* filer) const {
    AcDbEntity::dxfOutFields(filer);
    filer->writeSubclass("AcDbVertex");
    filer->writeSubclass("AcDb2dVertex");
    filer->writePoint(10, position());
    if (m_startWidth != 0) filer->writeDouble(40, m_startWidth);
    if (m_endWidth != 0) filer->writeDouble(41, m_endWidth);
    if (m_bulge != 0) filer->writeDouble(42, m_bulge);
    filer->writeInt(70, m_flags);
    if (m_flags & 2) filer->writeDouble(50, m_tangent);
    return Acad::eOk;
}

AcDb2dPolyline::AcDb2dPolyline() = default;
AcDb2dPolyline::~AcDb2dPolyline() = default;

AcDb2dPolyline::AcDb2dPolyline(AcDb::Poly2dType type, const AcGePoint3dArray& vertices, double elevation,
                               bool closed, double defaultStartWidth, double defaultEndWidth,
                               const AcGeDoubleArray* bulges)
    : m_type(type), m_flags(closed ? 1 : 0), m_elevation(elevation), m_startWidth(defaultStartWidth),
      m_endWidth(defaultEndWidth) {
    for (int i = 0; i < vertices.length(); ++i) {
        const double bulge = bulges && i < bulges->length() ? (*bulges)[i] : 0.0;
        auto* vertex = new AcDb2dVertex(vertices[i], bulge, defaultStartWidth, defaultEndWidth);
        AcDbObjectId id;
        if (m_list.append(this, vertex, id) == Acad::eOk)
            vertex->close();
        else
            delete vertex;
    }
}

Acad::ErrorStatus AcDb2dPolyline::makeClosed() {
    return kvcurve::setField(this, m_flags, m_flags | 1);
}

Acad::ErrorStatus AcDb2dPolyline::makeOpen() {
    return kvcurve::setField(this, m_flags, m_flags & ~1);
}

Acad::ErrorStatus AcDb2dPolyline::setElevation(double elevation) {
    return kvcurve::setField(this, m_elevation, elevation, std::isfinite(elevation));
}

Acad::ErrorStatus AcDb2dPolyline::setNormal(const AcGeVector3d& normal) {
    return kvcurve::setNormal(this, m_normal, normal);
}

Acad::ErrorStatus AcDb2dPolyline::setThickness(double thickness) {
    return kvcurve::setField(this, m_thickness, thickness, std::isfinite(thickness));
}

Acad::ErrorStatus AcDb2dPolyline::appendVertex(AcDb2dVertex* vertex) {
    AcDbObjectId id;
    return appendVertex(id, vertex);
}

Acad::ErrorStatus AcDb2dPolyline::appendVertex(AcDbObjectId& id, AcDb2dVertex* vertex) {
    if (const Acad::ErrorStatus es = beginWrite(); es != Acad::eOk) return es;
    if (!vertex) return Acad::eNullObjectPointer;
    return m_list.append(this, vertex, id);
}

AcDbObjectIterator* AcDb2dPolyline::vertexIterator() const {
    return new AcDbObjectIterator(m_list.ids());
}

void AcDb2dPolyline::subObjectIds(AcDbObjectIdArray& ids) const {
    for (const AcDbObjectId& id : m_list.ids())
        ids.append(id);
}

AcGePoint3d AcDb2dPolyline::vertexPosition(const AcDb2dVertex& vertex) const {
    const AcGePoint3d p = vertex.position();
    return AcGePoint3d(p.x, p.y, m_elevation).transformBy(AcGeMatrix3d::planeToWorld(m_normal));
}

namespace {

// The path the polyline draws: its vertices but a spline fit's frame.
kvcurve::Path pathOf(const AcDb2dPolyline& polyline, const std::vector<AcDbObjectId>& ids) {
    std::vector<kvcurve::Path::Vertex> vertices;
    for (const AcDbObjectId& id : ids) {
        if (id.isErased() || !id.stub()->object) continue;
        const auto* vertex = AcDb2dVertex::cast(id.stub()->object.get());
        if (!vertex || vertex->vertexType() == AcDb::k2dSplineCtlVertex) continue;
        vertices.push_back({polyline.vertexPosition(*vertex), vertex->bulge()});
    }
    return kvcurve::Path(std::move(vertices), polyline.normal(), polyline.isClosed());
}

} // namespace

Acad::ErrorStatus AcDb2dPolyline::getStartParam(double& param) const {
    return pathOf(*this, m_list.ids()).startParam(param);
}

Acad::ErrorStatus AcDb2dPolyline::getEndParam(double& param) const {
    return pathOf(*this, m_list.ids()).endParam(param);
}

Acad::ErrorStatus AcDb2dPolyline::getPointAtParam(double param, AcGePoint3d& point) const {
    return pathOf(*this, m_list.ids()).pointAt(param, point);
}

Acad::ErrorStatus AcDb2dPolyline::getDistAtParam(double param, double& dist) const {
    return pathOf(*this, m_list.ids()).distAt(param, dist);
}

Acad::ErrorStatus AcDb2dPolyline::dxfInFields(AcDbDxfFiler* filer) {
    AcDbEntity::dxfInFields(filer);
    AcGePoint3d origin;
    acdbDxfReadPoints(filer, {{10, &origin}});
    m_elevation = origin.z;
    m_normal = kvcurve::readNormal(filer);
    for (const AcDbDxfTag& tag : *filer) {
        if (tag.code == 70) m_flags = static_cast<int>(filer->readInt(tag));
        if (tag.code == 39) m_thickness = filer->readDouble(tag);
        if (tag.code == 40) m_startWidth = filer->readDouble(tag);
        if (tag.code == 41) m_endWidth = filer->readDouble(tag);
        if (tag.code == 75) {
            const long type = filer->readInt(tag);
            m_type = type == 5 ? AcDb::k2dQuadSplinePoly : type == 6 ? AcDb::k2dCubicSplinePoly : m_type;
        }
    }
    if (m_type == AcDb::k2dSimplePoly && (m_flags & 2)) m_type = AcDb::k2dFitCurvePoly;
    return Acad::eOk;
}

Acad::ErrorStatus AcDb2dPolyline::dxfOutFields(AcDbDxfFiler* filer) const {
    AcDbEntity::dxfOutFields(filer);
    filer->writeSubclass("AcDb2dPolyline");
    if (filer->version() == AcDbDxfFiler::kR12) filer->writeInt(66, 1);
    filer->writePoint(10, AcGePoint3d(0, 0, m_elevation));
    if (m_thickness != 0) filer->writeDouble(39, m_thickness);
    filer->writeInt(70, m_flags);
    if (m_startWidth != 0) filer->writeDouble(40, m_startWidth);
    if (m_endWidth != 0) filer->writeDouble(41, m_endWidth);
    if (m_type == AcDb::k2dQuadSplinePoly || m_type == AcDb::k2dCubicSplinePoly)
        filer->writeInt(75, m_type == AcDb::k2dQuadSplinePoly ? 5 : 6);
    kvcurve::writeNormal(filer, m_normal);
    return Acad::eOk;
}
