// The host's solid entities on the modeller: body access and replacement,
// the Boolean operation, the clean-up after reading, extents, transformation,
// copies, STL output and explode.
#include <kvmodeller/modeller.h>

#include <algorithm>
#include <mutex>
#include <unordered_set>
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
// Checked bodies

namespace {

std::mutex checkedMutex;
std::unordered_set<const void*>& checkedBodies() {
    static std::unordered_set<const void*> bodies;
    return bodies;
}

} // namespace

AcDbModelerState::AcDbModelerState(const AcDbModelerState& other)
    : body(other.body), status(other.status), message(other.message) {
    setChecked(other.checked());
}

AcDbModelerState::~AcDbModelerState() {
    setChecked(false);
}

bool AcDbModelerState::checked() const {
    return isChecked(&body);
}

void AcDbModelerState::setChecked(bool valid) {
    const std::lock_guard<std::mutex> lock(checkedMutex);
    if (valid)
        checkedBodies().insert(&body);
    else
        checkedBodies().erase(&body);
}

bool AcDbModelerState::isChecked(const void* body) {
    const std::lock_guard<std::mutex> lock(checkedMutex);
    return checkedBodies().count(body) != 0;
}

// ---------------------------------------------------------------------------
// The ACIS data

AcDbAcisData::AcDbAcisData() = default;
AcDbAcisData::~AcDbAcisData() = default;

AcDbAcisData::AcDbAcisData(const AcDbAcisData& other)
    : sat(other.sat), modelerVersion(other.modelerVersion),
      model(other.model ? std::make_unique<AcDbModelerState>(*other.model) : nullptr) {}

AcDbAcisData& AcDbAcisData::operator=(const AcDbAcisData& other) {
    if (this != &other) {
        sat = other.sat;
        modelerVersion = other.modelerVersion;
        model = other.model ? std::make_unique<AcDbModelerState>(*other.model) : nullptr;
    }
    return *this;
}

bool AcDbAcisData::isNull() const {
    return !hasSat() && (!model || model->body.empty());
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
    if (!model || model->body.empty()) {
        sink({});
        return Acad::eOk;
    }
    // ACIS 7.0 is what AutoCAD writes into R2000 to R2010 drawings.
    kvf::SatWriteOptions options;
    options.version = 700;
    const kvf::SatError error = kvf::writeSatStream(sink, {&model->body}, options);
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

AcDbModelerState& model(const AcDbAcisData& data, const std::wstring& source) {
    if (data.model) return *data.model;
    data.model = std::make_unique<AcDbModelerState>();
    AcDbModelerState& state = *data.model;
    if (!data.hasSat()) return state;
    kvf::SatReadResult read = kvf::readSatText(*data.sat, kvwin32::ToUtf8(source));
    if (!read.ok()) {
        state.status = statusOfSatError(read.error.kind, true);
        state.message = read.error.describe();
        acutPrintf(L"%s\n", kvwin32::FromUtf8(state.message).c_str());
        return state;
    }
    // The lumps of all bodies of the text make one modeller body.
    for (kvf::Polyhedron& part : read.bodies) {
        if (state.body.empty()) {
            state.body = std::move(part);
            continue;
        }
        kvf::Polyhedron& body = state.body;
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
    return state;
}

Acad::ErrorStatus usableBody(const AcDbAcisData& data, const std::wstring& source, kvf::Polyhedron*& body) {
    AcDbModelerState& state = model(data, source);
    body = &state.body;
    return state.status;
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

template <class Entity> Acad::ErrorStatus usable(const Entity& entity, kvf::Polyhedron*& body) {
    return kvacis::usableBody(AcDbAcisAccess::data(entity), sourceOf(entity), body);
}

template <class Entity> void* bodyOf(const Entity& entity) {
    kvf::Polyhedron* body = nullptr;
    if (usable(entity, body) != Acad::eOk || body->empty()) return nullptr;
    return body;
}

// The arrays index each other within bounds, so that every later pass may
// trust them; the geometry itself is the modeller's check.
bool wellFormed(const kvf::Polyhedron& body) {
    if (body.points.size() % 3 != 0 || body.loopStart.empty() || body.faceLoopStart.empty()) return false;
    if (body.loopStart.front() != 0 || body.loopStart.back() != body.loopVertices.size()) return false;
    if (body.faceLoopStart.front() != 0 || body.faceLoopStart.back() != body.loopCount()) return false;
    if (!std::is_sorted(body.loopStart.begin(), body.loopStart.end())) return false;
    for (size_t f = 0; f < body.faceCount(); ++f)
        if (body.faceLoopStart[f] >= body.faceLoopStart[f + 1]) return false;
    const size_t vertices = body.vertexCount();
    return std::all_of(body.loopVertices.begin(), body.loopVertices.end(),
                       [vertices](uint32_t v) { return v < vertices; });
}

template <class Entity> Acad::ErrorStatus setBodyOf(Entity& entity, const void* modelerBody) {
    const auto* source = static_cast<const kvf::Polyhedron*>(modelerBody);
    if (source && !wellFormed(*source)) return Acad::eInvalidInput;
    // A copy first: the body given may be this entity's own.
    kvf::Polyhedron copy = source ? *source : kvf::Polyhedron();
    const bool checked = source && AcDbModelerState::isChecked(source);
    AcDbModelerState& state = kvacis::replaceBody(AcDbAcisAccess::data(entity));
    state.body = std::move(copy);
    state.setChecked(checked);
    return Acad::eOk;
}

template <class Entity> Acad::ErrorStatus extentsOf(const Entity& entity, AcDbExtents& extents) {
    if (const Acad::ErrorStatus es = entity.assertReadEnabled(); es != Acad::eOk) return es;
    kvf::Polyhedron* body = nullptr;
    if (const Acad::ErrorStatus es = usable(entity, body); es != Acad::eOk) return es;
    kvm::Extents box;
    if (kvm::extents(*body, box) != kvm::Status::Ok) return Acad::eNullExtents;
    extents = AcDbExtents(AcGePoint3d(box.min[0], box.min[1], box.min[2]),
                          AcGePoint3d(box.max[0], box.max[1], box.max[2]));
    return Acad::eOk;
}

template <class Entity> Acad::ErrorStatus transformOf(Entity& entity, const AcGeMatrix3d& xform) {
    kvf::Polyhedron* body = nullptr;
    if (const Acad::ErrorStatus es = usable(entity, body); es != Acad::eOk) return es;
    if (body->empty()) return Acad::eOk;
    AcDbAcisData& data = AcDbAcisAccess::data(entity);
    const bool checked = data.model->checked();
    kvf::Polyhedron moved = *body;
    if (kvm::transform(moved, &xform.entry[0][0]) != kvm::Status::Ok) return Acad::eInvalidInput;
    AcDbModelerState& state = kvacis::replaceBody(data);
    state.body = std::move(moved);
    // An invertible affine map keeps a valid solid valid.
    state.setChecked(checked);
    return Acad::eOk;
}

template <class Entity> AcRxObject* cloneOf(const Entity& entity) {
    if (entity.assertReadEnabled() != Acad::eOk) return nullptr;
    auto copy = std::make_unique<Entity>();
    copy->setPropertiesFrom(&entity);
    AcDbAcisAccess::data(*copy) = AcDbAcisAccess::data(entity);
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
    kvf::Polyhedron *a = nullptr, *b = nullptr;
    if (const Acad::ErrorStatus es = usable(*this, a); es != Acad::eOk) return es;
    if (const Acad::ErrorStatus es = usable(*solid, b); es != Acad::eOk) return es;
    // The corefinement finds faces crossing each other only near the cut; a
    // body that was never checked gets the full check first.
    for (const AcDbAcisData* data : {&m_acis, &solid->m_acis}) {
        const AcDbModelerState& state = *data->model;
        if (state.body.empty() || state.checked()) continue;
        if (const kvm::Status status = kvm::checkSolid(state.body); status != kvm::Status::Ok)
            return modelingFailure(status);
        const_cast<AcDbModelerState&>(state).setChecked(true);
    }
    kvf::Polyhedron result;
    const kvm::Status status =
        kvm::booleanOperation(static_cast<kvm::BooleanOperation>(operation), *a, *b, result);
    if (status != kvm::Status::Ok) return modelingFailure(status);
    AcDbModelerState& state = kvacis::replaceBody(m_acis);
    state.body = std::move(result);
    state.setChecked(!state.body.empty());
    kvacis::replaceBody(solid->m_acis);
    return Acad::eOk;
}

Acad::ErrorStatus AcDb3dSolid::cleanBody() {
    if (const Acad::ErrorStatus es = beginWrite(); es != Acad::eOk) return es;
    kvf::Polyhedron* body = nullptr;
    if (const Acad::ErrorStatus es = usable(*this, body); es != Acad::eOk) return es;
    if (body->empty()) return modelingFailure(kvm::Status::Empty);
    kvf::Polyhedron cleaned = *body;
    const bool merged = kvacis::mergeCoplanarFaces(cleaned);
    if (const kvm::Status status = kvm::prepareSolid(cleaned); status != kvm::Status::Ok)
        return modelingFailure(status);
    // A body the clean-up did not change keeps the text it was read from.
    AcDbModelerState& state = merged ? kvacis::replaceBody(m_acis) : *m_acis.model;
    state.body = std::move(cleaned);
    state.setChecked(true);
    return Acad::eOk;
}

Acad::ErrorStatus AcDb3dSolid::stlOut(const ACHAR* fileName, bool asciiFormat) const {
    if (const Acad::ErrorStatus es = assertReadEnabled(); es != Acad::eOk) return es;
    if (!fileName || !*fileName) return Acad::eInvalidInput;
    kvf::Polyhedron* body = nullptr;
    if (const Acad::ErrorStatus es = usable(*this, body); es != Acad::eOk) return es;
    if (body->empty()) return Acad::eInvalidInput;
    // FACETRES only decides how finely curved faces are divided; planar faces
    // are written exactly.
    std::string error;
    if (kvm::writeStl(*body, kvwin32::ToPosixPath(fileName), asciiFormat, error) != kvm::Status::Ok) {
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

Acad::ErrorStatus AcDb3dSolid::explode(AcDbVoidPtrArray& entitySet) const {
    if (const Acad::ErrorStatus es = assertReadEnabled(); es != Acad::eOk) return es;
    kvf::Polyhedron* body = nullptr;
    if (const Acad::ErrorStatus es = usable(*this, body); es != Acad::eOk) return es;
    if (body->empty()) return Acad::eInvalidInput;
    std::vector<uint32_t> remap(body->vertexCount(), UINT32_MAX);
    for (size_t f = 0; f < body->faceCount(); ++f) {
        auto region = std::make_unique<AcDbRegion>();
        region->setPropertiesFrom(this);
        AcDbModelerState& state = kvacis::replaceBody(AcDbAcisAccess::data(*region));
        faceBody(*body, f, remap, state.body);
        entitySet.append(region.release());
    }
    return Acad::eOk;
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
    kvf::Polyhedron* body = nullptr;
    if (const Acad::ErrorStatus es = usable(*this, body); es != Acad::eOk) return es;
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
