#include "../dbimpl.h"
#include "../dxfregistry.h"
#include "curve_path.h"

ACRX_DEFINE_MEMBERS(AcDb3dPolyline, AcDbCurve)
static const AcDbDxfKind polyline3dKind(
    "POLYLINE", AcDb3dPolyline::desc(), []() -> AcDbEntity* { return new AcDb3dPolyline; }, 8);

AcDb3dPolyline::AcDb3dPolyline() = default;
AcDb3dPolyline::~AcDb3dPolyline() = default;

AcDb3dPolyline::AcDb3dPolyline(AcDb::Poly3dType type, const AcGePoint3dArray& vertices, bool closed)
    : m_type(type), m_closed(closed) {
    for (int i = 0; i < vertices.length(); ++i) {
        auto* vertex = new AcDb3dPolylineVertex(vertices[i]);
        AcDbObjectId id;
        if (m_list.append(this, vertex, id) == Acad::eOk)
            vertex->close();
        else
            delete vertex;
    }
}

Acad::ErrorStatus AcDb3dPolyline::makeClosed() {
    if (const Acad::ErrorStatus es = beginWrite(); es != Acad::eOk) return es;
    m_closed = true;
    return Acad::eOk;
}

Acad::ErrorStatus AcDb3dPolyline::makeOpen() {
    if (const Acad::ErrorStatus es = beginWrite(); es != Acad::eOk) return es;
    m_closed = false;
    return Acad::eOk;
}

Acad::ErrorStatus AcDb3dPolyline::appendVertex(AcDb3dPolylineVertex* vertex) {
    AcDbObjectId id;
    return appendVertex(id, vertex);
}

Acad::ErrorStatus AcDb3dPolyline::appendVertex(AcDbObjectId& id, AcDb3dPolylineVertex* vertex) {
    if (const Acad::ErrorStatus es = beginWrite(); es != Acad::eOk) return es;
    if (!vertex) return Acad::eNullObjectPointer;
    return m_list.append(this, vertex, id);
}

AcDbObjectIterator* AcDb3dPolyline::vertexIterator() const {
    return new AcDbObjectIterator(m_list.ids());
}

namespace {

// The path the polyline draws: its vertices but a spline fit's frame.
kvcurve::Path pathOf(const AcDb3dPolyline& polyline, const std::vector<AcDbObjectId>& ids) {
    std::vector<kvcurve::Path::Vertex> vertices;
    for (const AcDbObjectId& id : ids) {
        if (id.isErased() || !id.stub()->object) continue;
        const auto* vertex = AcDb3dPolylineVertex::cast(id.stub()->object.get());
        if (!vertex || vertex->vertexType() == AcDb::k3dControlVertex) continue;
        vertices.push_back({vertex->position(), 0.0});
    }
    return kvcurve::Path(std::move(vertices), AcGeVector3d::kZAxis, polyline.isClosed());
}

} // namespace

Acad::ErrorStatus AcDb3dPolyline::getStartParam(double& param) const {
    return pathOf(*this, m_list.ids()).startParam(param);
}

Acad::ErrorStatus AcDb3dPolyline::getEndParam(double& param) const {
    return pathOf(*this, m_list.ids()).endParam(param);
}

Acad::ErrorStatus AcDb3dPolyline::getPointAtParam(double param, AcGePoint3d& point) const {
    return pathOf(*this, m_list.ids()).pointAt(param, point);
}

Acad::ErrorStatus AcDb3dPolyline::getDistAtParam(double param, double& dist) const {
    return pathOf(*this, m_list.ids()).distAt(param, dist);
}

void AcDb3dPolyline::subObjectIds(AcDbObjectIdArray& ids) const {
    for (const AcDbObjectId& id : m_list.ids())
        ids.append(id);
}

Acad::ErrorStatus AcDb3dPolyline::dxfInFields(AcDbDxfFiler* filer) {
    AcDbEntity::dxfInFields(filer);
    for (const AcDbDxfTag& tag : *filer) {
        if (tag.code == 70) m_closed = AcDbDxfFiler::toInt(tag.value) & 1;
        if (tag.code == 75) {
            const long type = AcDbDxfFiler::toInt(tag.value);
            m_type = type == 5   ? AcDb::k3dQuadSplinePoly
                     : type == 6 ? AcDb::k3dCubicSplinePoly
                                 : AcDb::k3dSimplePoly;
        }
    }
    return Acad::eOk;
}

Acad::ErrorStatus AcDb3dPolyline::dxfOutFields(AcDbDxfFiler* filer) const {
    AcDbEntity::dxfOutFields(filer);
    filer->writeSubclass("AcDb3dPolyline");
    if (filer->version() == AcDbDxfFiler::kR12) filer->writeInt(66, 1);
    filer->writePoint(10, AcGePoint3d::kOrigin);
    filer->writeInt(70, 8 | (m_closed ? 1 : 0));
    if (m_type != AcDb::k3dSimplePoly) filer->writeInt(75, m_type == AcDb::k3dQuadSplinePoly ? 5 : 6);
    return Acad::eOk;
}
