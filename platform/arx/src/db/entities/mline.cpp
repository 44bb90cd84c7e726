#include <cmath>
#include <memory>

#include "dbents.h"
#include "dbfiler.h"
#include "curve_path.h"
#include "../dbimpl.h"
#include "../dxfregistry.h"

ACRX_DEFINE_MEMBERS(AcDbMline, AcDbEntity)
ACRX_DEFINE_MEMBERS(AcDbMlineStyle, AcDbObject)
static const AcDbDxfKind mlineKind("MLINE", AcDbMline::desc(), []() -> AcDbEntity* { return new AcDbMline; });

AcDbObjectId AcDbMline::style() const {
    AcDbDatabase* db = database();
    AcDbObjectId id;
    if (!db || m_styleHandle.isNull() || db->getAcDbObjectId(id, false, m_styleHandle) != Acad::eOk)
        return AcDbObjectId();
    // A handle brought from another drawing may name something else here.
    const auto* style = id.stub()->object ? AcDbMlineStyle::cast(id.stub()->object.get()) : nullptr;
    if (!style || !acdbNamesEqual(style->name(), m_styleName)) return AcDbObjectId();
    return id;
}

Acad::ErrorStatus AcDbMline::transformBy(const AcGeMatrix3d& xform) {
    if (const Acad::ErrorStatus es = beginWrite(); es != Acad::eOk) return es;
    // The stored offsets and dashes are lengths: only a transformation that
    // keeps lengths in proportion can carry them, scaled by its factor.
    if (!xform.isUniScaledOrtho()) return Acad::eCannotScaleNonUniformly;
    const double factor = AcGeVector3d(AcGeVector3d::kXAxis).transformBy(xform).length();
    m_start.transformBy(xform);
    m_normal = AcGeVector3d(m_normal).transformBy(xform).normal();
    m_scale *= factor;
    for (Vertex& vertex : m_vertices) {
        vertex.position.transformBy(xform);
        vertex.direction = AcGeVector3d(vertex.direction).transformBy(xform).normal();
        vertex.miter = AcGeVector3d(vertex.miter).transformBy(xform).normal();
        for (auto* lists : {&vertex.elementParams, &vertex.fillParams})
            for (std::vector<double>& params : *lists)
                for (double& value : params)
                    value *= factor;
    }
    return Acad::eOk;
}

Acad::ErrorStatus AcDbMline::explode(AcDbVoidPtrArray& entitySet) const {
    const AcDbMlineStyle* styleObject = nullptr;
    if (const AcDbObjectId id = style(); !id.isNull())
        styleObject = AcDbMlineStyle::cast(id.stub()->object.get());
    const size_t count = m_vertices.size();
    const size_t segments = count < 2 ? 0 : closedMline() ? count : count - 1;
    for (size_t s = 0; s < segments; ++s) {
        const Vertex& from = m_vertices[s];
        const Vertex& to = m_vertices[(s + 1) % count];
        for (long e = 0; e < m_elements; ++e) {
            const size_t k = static_cast<size_t>(e);
            if (k >= from.elementParams.size() || k >= to.elementParams.size() ||
                from.elementParams[k].empty() || to.elementParams[k].empty())
                return Acad::eInvalidInput;
            // Where the element crosses the miter at either end of the segment.
            const AcGePoint3d start = from.position + from.miter * from.elementParams[k][0];
            const AcGePoint3d end = to.position + to.miter * to.elementParams[k][0];
            const double length = start.distanceTo(end);
            const AcGeVector3d along = length > 0 ? (end - start) / length : from.direction;
            // The dashes: starts and ends along the element from its start;
            // a start without its end runs to the segment's end.
            const std::vector<double>& params = from.elementParams[k];
            std::vector<std::pair<double, double>> dashes;
            for (size_t p = 1; p < params.size(); p += 2)
                dashes.emplace_back(params[p], p + 1 < params.size() ? params[p + 1] : length);
            if (dashes.empty()) dashes.emplace_back(0.0, length);
            for (const auto& [a, b] : dashes) {
                const double lo = std::max(0.0, a), hi = std::min(length, b);
                if (hi - lo <= 0 && length > 0) continue;
                auto line = std::make_unique<AcDbLine>(start + along * lo, start + along * hi);
                line->setPropertiesFrom(this);
                if (styleObject && k < styleObject->elements().size()) {
                    const AcDbMlineStyle::Element& element = styleObject->elements()[k];
                    line->setColor(element.color);
                    line->setLinetype(element.linetype.c_str());
                }
                entitySet.append(line.release());
            }
        }
    }
    return Acad::eOk;
}

Acad::ErrorStatus AcDbMline::dxfInFields(AcDbDxfFiler* filer) {
    AcDbEntity::dxfInFields(filer);
    m_vertices.clear();
    // Groups past the header come vertex by vertex: 11, 12, 13, then per
    // element 74 and its 41s, 75 and its 42s.
    Vertex* vertex = nullptr;
    std::vector<double>* list = nullptr;
    auto coordinate = [&](const AcDbDxfTag& tag, int code, double& x, double& y, double& z) {
        const int axis = (tag.code - code) / 10;
        (axis == 0 ? x : axis == 1 ? y : z) = filer->readDouble(tag);
    };
    for (const AcDbDxfTag& tag : *filer) {
        switch (tag.code) {
        case 2:
            m_styleName = filer->toText(AcDbDxfFiler::trimmed(tag.value));
            break;
        case 340:
            m_styleHandle = AcDbHandle(filer->toText(AcDbDxfFiler::trimmed(tag.value)).c_str());
            break;
        case 40:
            m_scale = filer->readDouble(tag);
            break;
        case 70:
            m_justification = filer->readInt(tag);
            break;
        case 71:
            m_flags = filer->readInt(tag);
            break;
        case 73:
            m_elements = filer->readInt(tag);
            break;
        case 10:
        case 20:
        case 30:
            coordinate(tag, 10, m_start.x, m_start.y, m_start.z);
            break;
        case 210:
        case 220:
        case 230:
            coordinate(tag, 210, m_normal.x, m_normal.y, m_normal.z);
            break;
        case 11:
            m_vertices.emplace_back();
            vertex = &m_vertices.back();
            [[fallthrough]];
        case 21:
        case 31:
            if (vertex) coordinate(tag, 11, vertex->position.x, vertex->position.y, vertex->position.z);
            break;
        case 12:
        case 22:
        case 32:
            if (vertex) coordinate(tag, 12, vertex->direction.x, vertex->direction.y, vertex->direction.z);
            break;
        case 13:
        case 23:
        case 33:
            if (vertex) coordinate(tag, 13, vertex->miter.x, vertex->miter.y, vertex->miter.z);
            break;
        case 74:
            if (vertex) list = &vertex->elementParams.emplace_back();
            break;
        case 75:
            if (vertex) list = &vertex->fillParams.emplace_back();
            break;
        case 41:
        case 42:
            if (list) list->push_back(filer->readDouble(tag));
            break;
        default:
            break;
        }
    }
    return Acad::eOk;
}

Acad::ErrorStatus AcDbMline::dxfOutFields(AcDbDxfFiler* filer) const {
    AcDbEntity::dxfOutFields(filer);
    filer->writeSubclass("AcDbMline");
    filer->writeText(2, m_styleName);
    // A style this drawing lacks is not named by a handle that means nothing here.
    if (!style().isNull()) filer->writeHandle(340, m_styleHandle);
    filer->writeDouble(40, m_scale);
    filer->writeInt(70, m_justification);
    filer->writeInt(71, m_flags);
    filer->writeInt(72, static_cast<long>(m_vertices.size()));
    filer->writeInt(73, m_elements);
    filer->writePoint(10, m_start);
    filer->writePoint(210, AcGePoint3d(m_normal.x, m_normal.y, m_normal.z));
    for (const Vertex& vertex : m_vertices) {
        filer->writePoint(11, vertex.position);
        filer->writePoint(12, AcGePoint3d(vertex.direction.x, vertex.direction.y, vertex.direction.z));
        filer->writePoint(13, AcGePoint3d(vertex.miter.x, vertex.miter.y, vertex.miter.z));
        for (size_t k = 0; k < vertex.elementParams.size(); ++k) {
            filer->writeInt(74, static_cast<long>(vertex.elementParams[k].size()));
            for (const double value : vertex.elementParams[k])
                filer->writeDouble(41, value);
            const std::vector<double> none;
            const std::vector<double>& fills = k < vertex.fillParams.size() ? vertex.fillParams[k] : none;
            filer->writeInt(75, static_cast<long>(fills.size()));
            for (const double value : fills)
                filer->writeDouble(42, value);
        }
    }
    return Acad::eOk;
}

Acad::ErrorStatus AcDbMlineStyle::dxfInFields(AcDbDxfFiler* filer) {
    m_elements.clear();
    // The elements' groups follow the element count (71): 49, 62, 420, 6.
    bool inElements = false;
    for (const AcDbDxfTag& tag : *filer) {
        if (tag.code == 2) m_name = filer->toText(AcDbDxfFiler::trimmed(tag.value));
        if (tag.code == 71) inElements = true;
        if (!inElements) continue;
        if (tag.code == 49) {
            m_elements.emplace_back();
            m_elements.back().offset = filer->readDouble(tag);
            m_elements.back().color.setColorIndex(256);
        } else if (m_elements.empty()) {
            continue;
        } else if (tag.code == 62) {
            const long index = filer->readInt(tag);
            m_elements.back().color.setColorIndex(static_cast<Adesk::UInt16>(index < 0 ? -index : index));
        } else if (tag.code == 420) {
            const long rgb = filer->readInt(tag);
            m_elements.back().color.setRGB(static_cast<Adesk::UInt8>(rgb >> 16),
                                           static_cast<Adesk::UInt8>(rgb >> 8),
                                           static_cast<Adesk::UInt8>(rgb));
        } else if (tag.code == 6) {
            m_elements.back().linetype = filer->toText(AcDbDxfFiler::trimmed(tag.value));
        }
    }
    return Acad::eOk;
}
