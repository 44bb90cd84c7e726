// Command-line access to the host's solid entities for solids_peer.py:
//   solids_probe acisin FILE       what AcDbBody::acisIn made of FILE
//   solids_probe acisout FILE      a Boolean result written with acisOut
//   solids_probe dxfsolids FILE    the 3D solids and regions of a drawing
//   solids_probe booleandxf FILE   a drawing holding a solid changed by a Boolean
// Each prints one JSON object.
#include "solid_body.h"
#include "mesh_gen.h"

#include <kvmodeller/modeller.h>

#include <cstdio>
#include <memory>
#include <string>

#include "dbapserv.h"
#include "dbbody.h"
#include "dbregion.h"
#include "dbsol3d.h"
#include "dbsymtb.h"
#include "kvconsole.h"
#include "kvdrawing.h"
#include "utf8.h"

namespace {

// The host's command line goes to standard error, keeping standard output for
// the JSON.
class StderrConsole : public kvconsole::Backend {
  public:
    void write(const std::wstring& text) override { std::fputs(kvwin32::ToUtf8(text).c_str(), stderr); }
    bool readLine(const std::wstring&, std::wstring&) override { return false; }
};

std::wstring W(const char* text) {
    return kvwin32::FromUtf8(text);
}

std::string entityJson(const AcDbEntity* entity) {
    const void* body = nullptr;
    if (const AcDb3dSolid* solid = AcDb3dSolid::cast(entity))
        body = solid->body();
    else if (const AcDbBody* other = AcDbBody::cast(entity))
        body = other->body();
    else if (const AcDbRegion* region = AcDbRegion::cast(entity))
        body = region->body();
    AcDbExtents box;
    const Acad::ErrorStatus status = entity->getGeomExtents(box);
    char text[512];
    const kvf::Polyhedron* polyhedron = body ? &kvtest::polyhedron(body) : nullptr;
    std::snprintf(text, sizeof text,
                  "{\"class\": \"%s\", \"status\": %d, \"faces\": %zu, \"loops\": %zu, \"volume\": %.17g}",
                  kvwin32::ToUtf8(entity->isA()->name()).c_str(), int(status),
                  polyhedron ? polyhedron->faceCount() : 0, polyhedron ? polyhedron->loopCount() : 0,
                  polyhedron ? kvm::volume(*polyhedron) : 0.0);
    return text;
}

int acisIn(const char* path) {
    AcDbVoidPtrArray entities;
    const Acad::ErrorStatus status = AcDbBody::acisIn(W(path).c_str(), entities);
    std::printf("{\"status\": %d, \"entities\": [", int(status));
    for (int i = 0; i < entities.length(); ++i) {
        std::unique_ptr<AcDbEntity> entity(static_cast<AcDbEntity*>(entities[i]));
        std::printf("%s%s", i ? ", " : "", entityJson(entity.get()).c_str());
    }
    std::printf("]}\n");
    return 0;
}

// Two overlapping boxes united, less a sphere: faces with many sides.
std::unique_ptr<AcDb3dSolid> sampleSolid() {
    auto solid = std::make_unique<AcDb3dSolid>();
    AcDb3dSolid other, ball;
    const kvf::Polyhedron a = kvbench::box(0, 0, 0, 2, 2, 2), b = kvbench::box(1, 1, 1, 3, 3, 3),
                          c = kvbench::uvSphere(8, 2, 2, 2, 0.8);
    solid->setBody(kvtest::BodyOf(a));
    other.setBody(kvtest::BodyOf(b));
    ball.setBody(kvtest::BodyOf(c));
    if (solid->booleanOper(AcDb::kBoolUnite, &other) != Acad::eOk ||
        solid->booleanOper(AcDb::kBoolSubtract, &ball) != Acad::eOk)
        return nullptr;
    return solid;
}

int acisOut(const char* path) {
    const std::unique_ptr<AcDb3dSolid> solid = sampleSolid();
    if (!solid) return 1;
    AcDbVoidPtrArray entities;
    entities.append(solid.get());
    const Acad::ErrorStatus status = AcDbBody::acisOut(W(path).c_str(), entities);
    std::printf("{\"status\": %d, \"entities\": [%s]}\n", int(status), entityJson(solid.get()).c_str());
    return 0;
}

int dxfSolids(const char* path) {
    std::wstring error;
    if (!kvdrawing::OpenDrawing(W(path), error)) {
        std::fprintf(stderr, "%s\n", kvwin32::ToUtf8(error).c_str());
        return 1;
    }
    AcDbDatabase* db = acdbHostApplicationServices()->workingDatabase();
    AcDbBlockTableRecord* space = nullptr;
    if (acdbOpenObject(space, db->modelSpaceId(), AcDb::kForRead) != Acad::eOk) return 1;
    AcDbBlockTableRecordIterator* iterator = nullptr;
    space->newIterator(iterator);
    std::unique_ptr<AcDbBlockTableRecordIterator> it(iterator);
    std::printf("{\"entities\": [");
    bool first = true;
    for (; !it->done(); it->step()) {
        AcDbObjectId id;
        it->getEntityId(id);
        AcDbEntity* entity = nullptr;
        if (acdbOpenAcDbEntity(entity, id, AcDb::kForRead) != Acad::eOk) continue;
        if (AcDb3dSolid::cast(entity) || AcDbRegion::cast(entity)) {
            wchar_t handle[20];
            id.handle().getIntoAsciiBuffer(handle, 20);
            std::string json = entityJson(entity);
            json.insert(1, "\"handle\": \"" + kvwin32::ToUtf8(handle) + "\", ");
            std::printf("%s%s", first ? "" : ", ", json.c_str());
            first = false;
        }
        entity->close();
    }
    std::printf("]}\n");
    space->close();
    return 0;
}

int booleanDxf(const char* path) {
    kvdrawing::NewDrawing();
    AcDbDatabase* db = acdbHostApplicationServices()->workingDatabase();
    std::unique_ptr<AcDb3dSolid> solid = sampleSolid();
    if (!solid) return 1;
    solid->setColorIndex(5);
    AcDbBlockTableRecord* space = nullptr;
    if (acdbOpenObject(space, db->modelSpaceId(), AcDb::kForWrite) != Acad::eOk) return 1;
    AcDbObjectId id;
    if (space->appendAcDbEntity(id, solid.get()) != Acad::eOk) return 1;
    AcDb3dSolid* owned = solid.release();
    const std::string json = entityJson(owned);
    owned->close();
    space->close();
    std::wstring error;
    if (!kvdrawing::SaveDrawing(W(path), error)) {
        std::fprintf(stderr, "%s\n", kvwin32::ToUtf8(error).c_str());
        return 1;
    }
    std::printf("{\"entities\": [%s]}\n", json.c_str());
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: solids_probe acisin|acisout|dxfsolids|booleandxf FILE\n");
        return 2;
    }
    StderrConsole console;
    kvconsole::SetBackend(&console);
    kvdrawing::NewDrawing();
    const std::string command = argv[1];
    if (command == "acisin") return acisIn(argv[2]);
    if (command == "acisout") return acisOut(argv[2]);
    if (command == "dxfsolids") return dxfSolids(argv[2]);
    if (command == "booleandxf") return booleanDxf(argv[2]);
    std::fprintf(stderr, "unknown command %s\n", command.c_str());
    return 2;
}
