// The host's solid entities on the modeller: body access and replacement,
// the Boolean operation, the clean-up after reading, extents, transformation,
// copies, STL output and explode.
#include <kvmodeller/modeller.h>

#include <algorithm>
#include <utility>

#include "acedads.h"
#include "dbbody.h"
#include "dbents.h"
#include "dbregion.h"
#include "dbsol3d.h"
#include "kvformat.h"
#include "modeler_state.h"
#include "utf8.h"

// ---------------------------------------------------------------------------
// The ACIS data

AcDbAcisData::AcDbAcisData() = default;
AcDbAcisData::~AcDbAcisData() = default;

AcDbAcisData::AcDbAcisData(const AcDbAcisData& other)
    : sat(other.sat), modelerVersion(other.modelerVersion), source(other.source),
      model(other.model ? std::make_unique<AcDbModelerState>(*other.model) : nullptr) {}

AcDbAcisData& AcDbAcisData::operator=(const AcDbAcisData& other) {
    if (this != &other) {
        sat = other.sat;
        modelerVersion = other.modelerVersion;
        source = other.source;
        model = other.model ? std::make_unique<AcDbModelerState>(*other.model) : nullptr;
    }
    return *this;
}

bool AcDbAcisData::isNull() const {
    return !hasSat() && (!model || (model->body.empty() && !model->shape && model->status == Acad::eOk));
}

const std::string& AcDbAcisData::satText() const {
    static const std::string none;
    return sat ? *sat : none;
}

void AcDbAcisData::setSat(std::string text) {
    sat = text.empty() ? nullptr : std::make_shared<const std::string>(std::move(text));
    model.reset();
}

Acad::ErrorStatus AcDbAcisData::satOut(const std::function<void(std::string_view)>& sink,
                                       std::string* why) const {
    if (hasSat()) {
        sink(*sat);
        return Acad::eOk;
    }
    if (!model || (model->body.empty() && !model->shape)) {
        sink({});
        return Acad::eOk;
    }
    // A curved solid that a change left without its text is written as its
    // facets at the current FACETRES.
    AcDbModelerState* state = nullptr;
    if (const Acad::ErrorStatus es = kvacis::usableBody(*this, state); es != Acad::eOk) {
        if (why) *why = state->message;
        return es;
    }
    // ACIS 7.0 is what AutoCAD writes into R2000 to R2010 drawings.
    kvf::SatWriteOptions options;
    options.version = 700;
    const kvf::SatError error = kvf::writeSatStream(sink, {&model->body.faces()}, options);
    if (error) {
        if (why)
            *why = error.describe();
        else
            acutPrintf(L"%s\n", kvwin32::FromUtf8(error.describe()).c_str());
        return Acad::eInvalidInput;
    }
    return Acad::eOk;
}

namespace kvacis {

AcDbModelerState& model(const AcDbAcisData& data) {
    if (data.model) return *data.model;
    data.model = std::make_unique<AcDbModelerState>();
    AcDbModelerState& state = *data.model;
    if (!data.hasSat()) return state;
    kvf::SatReadResult read = kvf::readSatText(*data.sat, kvwin32::ToUtf8(data.source));
    if (!read.ok()) {
        state.status = statusOfSatError(read.error.kind, true);
        state.message = read.error.describe();
        acutPrintf(L"%s\n", kvwin32::FromUtf8(state.message).c_str());
        return state;
    }
    // A text with curved faces is kept exactly; the bodies of the text make
    // one solid.
    if (!read.exactBodies.empty()) {
        kvm::ShapePtr shape;
        for (kvf::Brep& brep : read.exactBodies) {
            kvm::ShapePtr part = kvm::Shape::exact(std::move(brep));
            shape = shape ? kvm::Shape::combined(kvm::BooleanOperation::Unite, shape, part) : part;
        }
        state.shape = std::move(shape);
        return state;
    }
    // The lumps of all bodies of the text make one modeller body.
    kvf::Polyhedron body;
    for (kvf::Polyhedron& part : read.bodies) {
        if (body.empty()) {
            body = std::move(part);
            continue;
        }
        const uint32_t vertexOffset = uint32_t(body.vertexCount());
        const uint32_t loopVertexOffset = uint32_t(body.loopVertices.size());
        const uint32_t loopOffset = uint32_t(body.loopCount());
        body.points.insert(body.points.end(), part.points.begin(), part.points.end());
        for (const uint32_t v : part.loopVertices)
            body.loopVertices.push_back(v + vertexOffset);
        for (size_t l = 1; l < part.loopStart.size(); ++l)
            body.loopStart.push_back(part.loopStart[l] + loopVertexOffset);
        for (size_t f = 1; f < part.faceLoopStart.size(); ++f)
            body.faceLoopStart.push_back(part.faceLoopStart[f] + loopOffset);
        body.closed = body.closed && part.closed;
    }
    state.body = kvm::Body(std::move(body));
    return state;
}

double currentFacetres() {
    resbuf value{};
    if (acedGetVar(L"FACETRES", &value) != RTNORM || value.restype != RTREAL) return 0.5;
    return value.resval.rreal;
}

Acad::ErrorStatus usableBody(const AcDbAcisData& data, AcDbModelerState*& state) {
    state = &model(data);
    if (state->status != Acad::eOk || !state->shape) return state->status;
    const double facetres = currentFacetres();
    if (state->facetres == facetres) return Acad::eOk;
    kvm::Body facets;
    std::string why;
    if (state->shape->evaluate(facetres, facets, why) != kvm::Status::Ok) {
        state->message = kvwin32::ToUtf8(data.source) + ": " + why;
        acutPrintf(L"%s\n", kvwin32::FromUtf8(state->message).c_str());
        return Acad::eGeneralModelingFailure;
    }
    state->body = std::move(facets);
    state->facetres = facetres;
    return Acad::eOk;
}

AcDbModelerState& replaceBody(AcDbAcisData& data) {
    data.sat.reset();
    data.model = std::make_unique<AcDbModelerState>();
    return *data.model;
}

Acad::ErrorStatus statusOfSatError(kvf::SatErrorKind kind, bool fileExists) {
    switch (kind) {
    case kvf::SatErrorKind::None:
        return Acad::eOk;
    case kvf::SatErrorKind::FileAccess:
        return fileExists ? Acad::eCannotRestoreFromAcisFile : Acad::eFileNotFound;
    case kvf::SatErrorKind::CurvedGeometry:
        return Acad::eNotYetImplemented;
    case kvf::SatErrorKind::Truncated:
    case kvf::SatErrorKind::UnknownVersion:
    case kvf::SatErrorKind::NotABody:
    case kvf::SatErrorKind::Malformed:
    case kvf::SatErrorKind::InvalidBody:
        break;
    }
    return Acad::eCannotRestoreFromAcisFile;
}

} // namespace kvacis

// ---------------------------------------------------------------------------
// Operations shared by the three kinds

namespace {

// How the host names an entity in messages about its ACIS data.
std::wstring sourceName(const AcDbEntity& entity, const wchar_t* kind) {
    std::wstring name = kind;
    const AcDbHandle handle = entity.getDbHandle();
    if (!handle.isNull()) {
        wchar_t text[20];
        handle.getIntoAsciiBuffer(text, 20);
        name += L" ";
        name += text;
    }
    return name;
}

template <class Entity> std::wstring sourceOf(const Entity& entity);
template <> std::wstring sourceOf(const AcDb3dSolid& entity) {
    return sourceName(entity, L"3DSOLID");
}
template <> std::wstring sourceOf(const AcDbBody& entity) {
    return sourceName(entity, L"BODY");
}
template <> std::wstring sourceOf(const AcDbRegion& entity) {
    return sourceName(entity, L"REGION");
}

// The entity's data, named after the entity unless it already has a source.
template <class Entity> const AcDbAcisData& namedData(const Entity& entity) {
    const AcDbAcisData& data = AcDbAcisAccess::data(entity);
    if (data.source.empty()) const_cast<AcDbAcisData&>(data).source = sourceOf(entity);
    return data;
}

template <class Entity> Acad::ErrorStatus usable(const Entity& entity, AcDbModelerState*& state) {
    return kvacis::usableBody(namedData(entity), state);
}

// The modeller body a solid hands on is its whole ACIS data: its SAT text as
// read, the body parsed from it and that body's record, or why the text gives
// no body. A body that the modeller cannot use thus stays what it is in every
// copy, and the operation that needs it reports why.
template <class Entity> void* bodyOf(const Entity& entity) {
    const AcDbAcisData& data = namedData(entity);
    return data.isNull() ? nullptr : const_cast<AcDbAcisData*>(&data);
}

template <class Entity> Acad::ErrorStatus setBodyOf(Entity& entity, const void* modelerBody) {
    AcDbAcisData& data = AcDbAcisAccess::data(entity);
    const auto* source = static_cast<const AcDbAcisData*>(modelerBody);
    if (source == &data) return Acad::eOk;
    const short version = data.modelerVersion;
    data = source ? *source : AcDbAcisData();
    data.modelerVersion = version;
    return Acad::eOk;
}

template <class Entity> Acad::ErrorStatus extentsOf(const Entity& entity, AcDbExtents& extents) {
    if (const Acad::ErrorStatus es = entity.assertReadEnabled(); es != Acad::eOk) return es;
    AcDbModelerState* state = nullptr;
    if (const Acad::ErrorStatus es = usable(entity, state); es != Acad::eOk) return es;
    kvm::Extents box;
    if (kvm::extents(state->body.faces(), box) != kvm::Status::Ok) return Acad::eNullExtents;
    extents = AcDbExtents(AcGePoint3d(box.min[0], box.min[1], box.min[2]),
                          AcGePoint3d(box.max[0], box.max[1], box.max[2]));
    return Acad::eOk;
}

template <class Entity> Acad::ErrorStatus transformOf(Entity& entity, const AcGeMatrix3d& xform) {
    AcDbModelerState* state = nullptr;
    if (const Acad::ErrorStatus es = usable(entity, state); es != Acad::eOk) return es;
    AcDbAcisData& data = AcDbAcisAccess::data(entity);
    if (state->shape && data.hasSat()) {
        // A curved solid read and not combined moves in its own text, which
        // then still writes it back exactly.
        std::string moved;
        if (!kvf::transformSatText(*data.sat, &xform.entry[0][0], moved)) {
            data.setSat(std::move(moved));
            return Acad::eOk;
        }
    }
    if (state->shape) {
        // A combined curved solid moves exactly in memory; a save writes its
        // facets.
        kvm::ShapePtr moved = kvm::Shape::transformed(state->shape, &xform.entry[0][0]);
        if (!moved) return Acad::eInvalidInput;
        kvacis::replaceBody(data).shape = std::move(moved);
        return Acad::eOk;
    }
    if (state->body.empty()) return Acad::eOk;
    // Rounding the moved coordinates can bring faces of a thin part together,
    // so the moved body is checked again when it is next combined.
    kvm::Body moved = state->body;
    if (kvm::transform(moved.edit(), &xform.entry[0][0]) != kvm::Status::Ok) return Acad::eInvalidInput;
    kvacis::replaceBody(data).body = std::move(moved);
    return Acad::eOk;
}

template <class Entity> AcRxObject* cloneOf(const Entity& entity) {
    if (entity.assertReadEnabled() != Acad::eOk) return nullptr;
    auto copy = std::make_unique<Entity>();
    copy->setPropertiesFrom(&entity);
    AcDbAcisAccess::data(*copy) = namedData(entity);
    return copy.release();
}

// The modeller's reasons are printed as a host prints them, under the status
// that reaches the caller.
Acad::ErrorStatus modelingFailure(kvm::Status status) {
    acutPrintf(L"Modeling Operation Error: %s\n", kvwin32::FromUtf8(kvm::statusText(status)).c_str());
    return Acad::eGeneralModelingFailure;
}

// The face's loops as a body of its own, with only the vertices it uses.
void faceBody(const kvf::Polyhedron& body, size_t face, std::vector<uint32_t>& remap, kvf::Polyhedron& out) {
    out.clear();
    out.closed = false;
    for (uint32_t l = body.faceLoopStart[face]; l < body.faceLoopStart[face + 1]; ++l) {
        const uint32_t begin = body.loopStart[l], end = body.loopStart[l + 1];
        for (uint32_t i = begin; i < end; ++i) {
            const uint32_t v = body.loopVertices[i];
            if (remap[v] == UINT32_MAX)
                remap[v] = out.addPoint(body.points[3 * v], body.points[3 * v + 1], body.points[3 * v + 2]);
            out.loopVertices.push_back(remap[v]);
        }
        out.loopStart.push_back(uint32_t(out.loopVertices.size()));
    }
    out.faceLoopStart.push_back(uint32_t(out.loopCount()));
    // Leave the map clean for the next face.
    for (uint32_t l = body.faceLoopStart[face]; l < body.faceLoopStart[face + 1]; ++l)
        for (uint32_t i = body.loopStart[l]; i < body.loopStart[l + 1]; ++i)
            remap[body.loopVertices[i]] = UINT32_MAX;
}

} // namespace

// ---------------------------------------------------------------------------
// AcDb3dSolid

void* AcDb3dSolid::body() const {
    return bodyOf(*this);
}

Acad::ErrorStatus AcDb3dSolid::setBody(const void* modelerBody) {
    if (const Acad::ErrorStatus es = beginWrite(); es != Acad::eOk) return es;
    return setBodyOf(*this, modelerBody);
}

Acad::ErrorStatus AcDb3dSolid::booleanOper(AcDb::BoolOperType operation, AcDb3dSolid* solid) {
    if (!solid || solid == this) return Acad::eInvalidInput;
    if (operation != AcDb::kBoolUnite && operation != AcDb::kBoolIntersect &&
        operation != AcDb::kBoolSubtract)
        return Acad::eInvalidInput;
    if (const Acad::ErrorStatus es = beginWrite(); es != Acad::eOk) return es;
    if (const Acad::ErrorStatus es = solid->beginWrite(); es != Acad::eOk) return es;
    AcDbModelerState *a = nullptr, *b = nullptr;
    if (const Acad::ErrorStatus es = usable(*this, a); es != Acad::eOk) return es;
    if (const Acad::ErrorStatus es = usable(*solid, b); es != Acad::eOk) return es;
    // Each operand is checked once; the record stays with its body.
    for (AcDbModelerState* state : {a, b})
        if (!state->body.empty())
            if (const kvm::Status status = kvm::check(state->body); status != kvm::Status::Ok)
                return modelingFailure(status);
    kvm::Body result;
    const auto op = static_cast<kvm::BooleanOperation>(operation);
    const kvm::Status status = kvm::booleanOperation(op, a->body, b->body, result);
    if (status != kvm::Status::Ok) return modelingFailure(status);
    // With a curved operand the result is kept as made, so that its facets
    // follow FACETRES as the operands' do.
    kvm::ShapePtr shape;
    double facetres = 0;
    if (a->shape || b->shape) {
        auto shapeOf = [](const AcDbModelerState& s) {
            return s.shape ? s.shape : kvm::Shape::polyhedral(s.body);
        };
        shape = kvm::Shape::combined(op, shapeOf(*a), shapeOf(*b));
        facetres = a->shape ? a->facetres : b->facetres;
    }
    AcDbModelerState& combined = kvacis::replaceBody(m_acis);
    combined.body = std::move(result);
    combined.shape = std::move(shape);
    combined.facetres = facetres;
    kvacis::replaceBody(solid->m_acis);
    return Acad::eOk;
}

Acad::ErrorStatus AcDb3dSolid::cleanBody() {
    if (const Acad::ErrorStatus es = beginWrite(); es != Acad::eOk) return es;
    AcDbModelerState* state = nullptr;
    if (const Acad::ErrorStatus es = usable(*this, state); es != Acad::eOk) return es;
    if (state->shape) return Acad::eOk; // exact faces have nothing to merge
    if (state->body.empty()) return modelingFailure(kvm::Status::Empty);
    kvm::Body cleaned = state->body;
    const bool merged = kvm::mergeCoplanarFaces(cleaned.edit());
    if (const kvm::Status status = kvm::check(cleaned); status != kvm::Status::Ok)
        return modelingFailure(status);
    // A body the clean-up did not change keeps the text it was read from.
    (merged ? kvacis::replaceBody(m_acis) : *state).body = std::move(cleaned);
    return Acad::eOk;
}

Acad::ErrorStatus AcDb3dSolid::stlOut(const ACHAR* fileName, bool asciiFormat) const {
    if (const Acad::ErrorStatus es = assertReadEnabled(); es != Acad::eOk) return es;
    if (!fileName || !*fileName) return Acad::eInvalidInput;
    AcDbModelerState* state = nullptr;
    if (const Acad::ErrorStatus es = usable(*this, state); es != Acad::eOk) return es;
    if (state->body.empty()) return Acad::eInvalidInput;
    // FACETRES only decides how finely curved faces are divided; planar faces
    // are written exactly, to single precision.
    std::string error;
    if (kvm::writeStl(state->body, kvwin32::ToPosixPath(fileName), asciiFormat, error) != kvm::Status::Ok) {
        acutPrintf(L"%s\n", kvwin32::FromUtf8(error).c_str());
        return Acad::eFileAccessErr;
    }
    return Acad::eOk;
}

Acad::ErrorStatus AcDb3dSolid::getGeomExtents(AcDbExtents& extents) const {
    return extentsOf(*this, extents);
}

Acad::ErrorStatus AcDb3dSolid::transformBy(const AcGeMatrix3d& xform) {
    if (const Acad::ErrorStatus es = beginWrite(); es != Acad::eOk) return es;
    return transformOf(*this, xform);
}

// A solid or a body explodes, as the host's do, into one region per face.
template <class Entity>
Acad::ErrorStatus explodeIntoRegions(const Entity& entity, AcDbVoidPtrArray& entitySet) {
    if (const Acad::ErrorStatus es = entity.assertReadEnabled(); es != Acad::eOk) return es;
    AcDbModelerState* state = nullptr;
    if (const Acad::ErrorStatus es = usable(entity, state); es != Acad::eOk) return es;
    const kvf::Polyhedron& body = state->body.faces();
    if (body.empty()) return Acad::eInvalidInput;
    std::vector<uint32_t> remap(body.vertexCount(), UINT32_MAX);
    for (size_t f = 0; f < body.faceCount(); ++f) {
        auto region = std::make_unique<AcDbRegion>();
        region->setPropertiesFrom(&entity);
        kvf::Polyhedron face;
        faceBody(body, f, remap, face);
        kvacis::replaceBody(AcDbAcisAccess::data(*region)).body = kvm::Body(std::move(face));
        entitySet.append(region.release());
    }
    return Acad::eOk;
}

Acad::ErrorStatus AcDb3dSolid::explode(AcDbVoidPtrArray& entitySet) const {
    return explodeIntoRegions(*this, entitySet);
}

AcRxObject* AcDb3dSolid::clone() const {
    return cloneOf(*this);
}

// ---------------------------------------------------------------------------
// AcDbBody

void* AcDbBody::body() const {
    return bodyOf(*this);
}

Acad::ErrorStatus AcDbBody::setBody(const void* modelerBody) {
    if (const Acad::ErrorStatus es = beginWrite(); es != Acad::eOk) return es;
    return setBodyOf(*this, modelerBody);
}

Acad::ErrorStatus AcDbBody::getGeomExtents(AcDbExtents& extents) const {
    return extentsOf(*this, extents);
}

Acad::ErrorStatus AcDbBody::transformBy(const AcGeMatrix3d& xform) {
    if (const Acad::ErrorStatus es = beginWrite(); es != Acad::eOk) return es;
    return transformOf(*this, xform);
}

Acad::ErrorStatus AcDbBody::explode(AcDbVoidPtrArray& entitySet) const {
    return explodeIntoRegions(*this, entitySet);
}

AcRxObject* AcDbBody::clone() const {
    return cloneOf(*this);
}

// ---------------------------------------------------------------------------
// AcDbRegion

void* AcDbRegion::body() const {
    return bodyOf(*this);
}

Acad::ErrorStatus AcDbRegion::setBody(const void* modelerBody) {
    if (const Acad::ErrorStatus es = beginWrite(); es != Acad::eOk) return es;
    return setBodyOf(*this, modelerBody);
}

Acad::ErrorStatus AcDbRegion::getGeomExtents(AcDbExtents& extents) const {
    return extentsOf(*this, extents);
}

Acad::ErrorStatus AcDbRegion::transformBy(const AcGeMatrix3d& xform) {
    if (const Acad::ErrorStatus es = beginWrite(); es != Acad::eOk) return es;
    return transformOf(*this, xform);
}

Acad::ErrorStatus AcDbRegion::explode(AcDbVoidPtrArray& entitySet) const {
    if (const Acad::ErrorStatus es = assertReadEnabled(); es != Acad::eOk) return es;
    AcDbModelerState* state = nullptr;
    if (const Acad::ErrorStatus es = usable(*this, state); es != Acad::eOk) return es;
    const kvf::Polyhedron* body = &state->body.faces();
    if (body->empty()) return Acad::eInvalidInput;
    // Each edge once, also where two faces of the region share it, in loop
    // order and direction.
    std::vector<std::pair<uint32_t, uint32_t>> edges;
    edges.reserve(body->loopVertices.size());
    for (size_t l = 0; l < body->loopCount(); ++l) {
        const uint32_t begin = body->loopStart[l], end = body->loopStart[l + 1];
        for (uint32_t i = begin; i < end; ++i) {
            const uint32_t v = body->loopVertices[i], w = body->loopVertices[i + 1 < end ? i + 1 : begin];
            if (v != w) edges.emplace_back(v, w);
        }
    }
    std::vector<std::pair<uint32_t, uint32_t>> keys(edges.size());
    for (size_t e = 0; e < edges.size(); ++e)
        keys[e] = {std::min(edges[e].first, edges[e].second), std::max(edges[e].first, edges[e].second)};
    std::vector<std::pair<uint32_t, uint32_t>> sorted = keys;
    std::sort(sorted.begin(), sorted.end());
    std::vector<bool> written(sorted.size(), false);
    const auto point = [body](uint32_t v) {
        return AcGePoint3d(body->points[3 * v], body->points[3 * v + 1], body->points[3 * v + 2]);
    };
    for (size_t e = 0; e < edges.size(); ++e) {
        const size_t at = size_t(std::lower_bound(sorted.begin(), sorted.end(), keys[e]) - sorted.begin());
        if (written[at]) continue;
        written[at] = true;
        auto line = std::make_unique<AcDbLine>(point(edges[e].first), point(edges[e].second));
        line->setPropertiesFrom(this);
        entitySet.append(line.release());
    }
    return Acad::eOk;
}

AcRxObject* AcDbRegion::clone() const {
    return cloneOf(*this);
}
