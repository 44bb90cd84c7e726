// SAT files in and out of the host: AcDbBody::acisIn and AcDbBody::acisOut.
#include <sys/stat.h>

#include <cmath>
#include <memory>
#include <vector>

#include "acedads.h"
#include "dbbody.h"
#include "dbregion.h"
#include "dbsol3d.h"
#include "kvformat.h"
#include "modeler_state.h"
#include "utf8.h"

namespace {

void printSatError(const kvf::SatError& error) {
    acutPrintf(L"%s\n", kvwin32::FromUtf8(error.describe()).c_str());
}

// True when every face of the sheet lies in the plane of its first face, as
// a region's faces do. The tolerance is relative to the sheet's size, as
// vertices written with a dozen or so digits lie on their plane only so far.
bool isPlanarSheet(const kvf::Polyhedron& body) {
    if (body.empty()) return false;
    double n[3];
    body.loopNormal(0, n);
    const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    if (!(length > 0)) return false;
    const double* origin = &body.points[3 * body.loopVertices[body.loopStart[0]]];
    double size = 0;
    for (size_t i = 0; i < body.points.size(); ++i)
        size = std::max(size, std::fabs(body.points[i] - origin[i % 3]));
    for (size_t v = 0; v < body.vertexCount(); ++v) {
        const double* p = &body.points[3 * v];
        const double distance =
            ((p[0] - origin[0]) * n[0] + (p[1] - origin[1]) * n[1] + (p[2] - origin[2]) * n[2]) / length;
        if (std::fabs(distance) > 1e-9 * std::max(size, 1.0)) return false;
    }
    return true;
}

template <class Entity>
std::unique_ptr<AcDbEntity> entityWith(kvf::Polyhedron&& body, const ACHAR* fileName) {
    auto entity = std::make_unique<Entity>();
    AcDbAcisData& data = AcDbAcisAccess::data(*entity);
    kvacis::replaceBody(data).body = kvm::Body(std::move(body));
    data.source = fileName;
    return entity;
}

template <class Entity> std::unique_ptr<AcDbEntity> entityWithText(std::string text, const ACHAR* fileName) {
    auto entity = std::make_unique<Entity>();
    AcDbAcisData& data = AcDbAcisAccess::data(*entity);
    data.setSat(std::move(text));
    data.source = fileName;
    return entity;
}

} // namespace

Acad::ErrorStatus AcDbBody::acisIn(const ACHAR* fileName, AcDbVoidPtrArray& entities) {
    if (!fileName || !*fileName) return Acad::eInvalidInput;
    const std::string path = kvwin32::ToPosixPath(fileName);
    kvf::SatReadResult read = kvf::readSatFile(path);
    if (!read.ok()) {
        struct stat info;
        const bool exists = stat(path.c_str(), &info) == 0;
        printSatError(read.error);
        return kvacis::statusOfSatError(read.error.kind, exists);
    }
    if (read.bodies.empty() && read.exactBodies.empty()) {
        acutPrintf(L"%s: no body in the file\n", fileName);
        return Acad::eCannotRestoreFromAcisFile;
    }
    // Built completely before any is handed over, so a failure adds none.
    std::vector<std::unique_ptr<AcDbEntity>> made;
    // A body with curved faces keeps its own text, as a solid read from a
    // drawing does, and is written back as it was read.
    for (size_t i = 0; i < read.exactBodies.size(); ++i) {
        std::string& text = read.exactTexts[i];
        made.push_back(read.exactBodies[i].closed ? entityWithText<AcDb3dSolid>(std::move(text), fileName)
                                                  : entityWithText<AcDbBody>(std::move(text), fileName));
    }
    made.reserve(read.bodies.size());
    for (kvf::Polyhedron& body : read.bodies) {
        if (body.closed)
            made.push_back(entityWith<AcDb3dSolid>(std::move(body), fileName));
        else if (isPlanarSheet(body))
            made.push_back(entityWith<AcDbRegion>(std::move(body), fileName));
        else
            made.push_back(entityWith<AcDbBody>(std::move(body), fileName));
    }
    for (std::unique_ptr<AcDbEntity>& entity : made)
        entities.append(entity.release());
    return Acad::eOk;
}

namespace {

// The entities' kept texts joined into one file, when every entity has one
// and they share a version: a body read and not changed is written back as
// it was read, curved faces and all. kNotApplicable when that is not so.
Acad::ErrorStatus writeKeptTexts(const std::string& path, const std::vector<const AcDbAcisData*>& bodies) {
    std::vector<std::string_view> texts;
    for (const AcDbAcisData* data : bodies) {
        if (!data->hasSat()) return Acad::eNotApplicable;
        texts.push_back(data->satText());
    }
    std::string joined;
    std::string_view text = texts.front();
    if (texts.size() > 1) {
        if (kvf::joinSatTexts(texts, joined)) return Acad::eNotApplicable;
        text = joined;
    }
    if (const kvf::SatError error = kvf::writeSatTextFile(path, text)) {
        printSatError(error);
        return Acad::eFileAccessErr;
    }
    return Acad::eOk;
}

} // namespace

Acad::ErrorStatus AcDbBody::acisOut(const ACHAR* fileName, const AcDbVoidPtrArray& entities) {
    if (!fileName || !*fileName || entities.isEmpty()) return Acad::eInvalidInput;
    std::vector<const AcDbAcisData*> data;
    data.reserve(size_t(entities.length()));
    for (int i = 0; i < entities.length(); ++i) {
        const auto* entity = static_cast<const AcDbEntity*>(entities[i]);
        if (!entity) return Acad::eInvalidInput;
        const void* body = nullptr;
        if (const AcDb3dSolid* solid = AcDb3dSolid::cast(entity))
            body = solid->body();
        else if (const AcDbBody* other = AcDbBody::cast(entity))
            body = other->body();
        else if (const AcDbRegion* region = AcDbRegion::cast(entity))
            body = region->body();
        else
            return Acad::eInvalidInput;
        if (const Acad::ErrorStatus es = entity->assertReadEnabled(); es != Acad::eOk) return es;
        if (!body) return Acad::eInvalidInput;
        data.push_back(static_cast<const AcDbAcisData*>(body));
    }
    const std::string path = kvwin32::ToPosixPath(fileName);
    if (const Acad::ErrorStatus es = writeKeptTexts(path, data); es != Acad::eNotApplicable) return es;
    // Otherwise every body is written as its facets.
    std::vector<const kvf::Polyhedron*> bodies;
    bodies.reserve(data.size());
    for (const AcDbAcisData* body : data) {
        AcDbModelerState* state = nullptr;
        if (const Acad::ErrorStatus es = kvacis::usableBody(*body, state); es != Acad::eOk) return es;
        if (state->body.empty()) return Acad::eInvalidInput;
        bodies.push_back(&state->body.faces());
    }
    kvf::SatWriteOptions options;
    options.version = 700;
    const kvf::SatError error = kvf::writeSatFile(path, bodies, options);
    if (error) {
        printSatError(error);
        return error.kind == kvf::SatErrorKind::FileAccess ? Acad::eFileAccessErr : Acad::eInvalidInput;
    }
    return Acad::eOk;
}
