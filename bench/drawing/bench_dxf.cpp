// Reading and writing time of DXF drawings with large polyface meshes and 3D
// solids with large SAT text, at two sizes each, to show the cost is linear.
//
// usage: bench_dxf [scale]   (scale 1 writes SAT text of about 100 and 200 MB)
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "dbents.h"
#include "dbsol3d.h"
#include "dbsymtb.h"
#include "utf8.h"

namespace {

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// A drawing with `meshes` polyface meshes of 30000 vertices and a 3D solid
// whose SAT text is about satBytes long, saved to path.
void MakeDrawing(const std::string& path, int meshes, size_t satBytes) {
    AcDbDatabase db;
    AcDbBlockTableRecord* space = nullptr;
    acdbOpenObject(space, db.modelSpaceId(), AcDb::kForWrite);
    for (int k = 0; k < meshes; ++k) {
        auto* mesh = new AcDbPolyFaceMesh;
        space->appendAcDbEntity(mesh);
        const int side = 173; // 173 x 173 = 29929 vertices
        for (int i = 0; i < side * side; ++i) {
            auto* v = new AcDbPolyFaceMeshVertex(AcGePoint3d(i % side, i / side, k));
            mesh->appendVertex(v);
            v->close();
        }
        for (int r = 0; r + 1 < side; ++r)
            for (int c = 0; c + 1 < side; ++c) {
                const int a = r * side + c + 1;
                auto* f = new AcDbFaceRecord(static_cast<Adesk::Int16>(a), static_cast<Adesk::Int16>(a + 1),
                                             static_cast<Adesk::Int16>(a + side + 1),
                                             static_cast<Adesk::Int16>(a + side));
                if (mesh->appendFaceRecord(f) == Acad::eOk)
                    f->close();
                else
                    delete f;
            }
        mesh->close();
    }
    std::string sat =
        "21500 0 1 0\n@7 unknown 23 Autodesk AutoCAD 21.0 24 ASM 222.0.0.0 NT 24 Mon Dec 14 15:00:00 2026\n";
    sat.reserve(satBytes + 200);
    for (int i = 0; sat.size() < satBytes; ++i)
        sat += "point $-1 -1 -1 $-1 " + std::to_string(i * 0.25) + " 1.5 -2.75 #\n";
    sat += "End-of-ASM-data\n";
    auto* solid = new AcDb3dSolid;
    solid->setSatText(std::move(sat));
    space->appendAcDbEntity(solid);
    solid->close();
    space->close();
    db.dxfOut(kvwin32::FromUtf8(path).c_str());
}

void Measure(const std::string& path, const char* label) {
    FILE* f = std::fopen(path.c_str(), "rb");
    std::fseek(f, 0, SEEK_END);
    const double mb = std::ftell(f) / 1e6;
    std::fclose(f);
    AcDbDatabase db;
    auto t0 = std::chrono::steady_clock::now();
    if (db.readDxfFile(kvwin32::FromUtf8(path).c_str()) != Acad::eOk) {
        std::printf("%s: %s\n", label, kvwin32::ToUtf8(db.lastDxfError()).c_str());
        return;
    }
    const double read = Seconds(t0);
    t0 = std::chrono::steady_clock::now();
    db.dxfOut(kvwin32::FromUtf8(path + ".as_read.dxf").c_str());
    const double writeRaw = Seconds(t0);
    // Every entity opened for write: the writer makes each one anew.
    AcDbBlockTableRecord* space = nullptr;
    acdbOpenObject(space, db.modelSpaceId(), AcDb::kForRead);
    for (const AcDbObjectId& id : space->entityIds()) {
        AcDbEntity* e = nullptr;
        if (acdbOpenAcDbEntity(e, id, AcDb::kForWrite) == Acad::eOk) e->close();
    }
    space->close();
    t0 = std::chrono::steady_clock::now();
    db.dxfOut(kvwin32::FromUtf8(path + ".rewritten.dxf").c_str());
    const double writeNew = Seconds(t0);
    std::printf("%-28s %8.1f MB  read %6.2f s (%6.1f MB/s)  save as read %5.2f s  save rewritten %6.2f s "
                "(%6.1f MB/s)\n",
                label, mb, read, mb / read, writeRaw, writeNew, mb / writeNew);
    std::remove((path + ".as_read.dxf").c_str());
    std::remove((path + ".rewritten.dxf").c_str());
}

} // namespace

int main(int argc, char** argv) {
    const double scale = argc > 1 ? std::atof(argv[1]) : 1.0;
    char folder[] = "/tmp/kvbench-XXXXXX";
    if (!mkdtemp(folder)) return 1;
    const std::string base = folder;
    for (int size = 1; size <= 2; ++size) {
        const std::string path = base + "/drawing" + std::to_string(size) + ".dxf";
        MakeDrawing(path, 2 * size, static_cast<size_t>(100e6 * scale * size));
        const std::string label = std::to_string(2 * size) + " meshes, SAT " +
                                  std::to_string(static_cast<int>(100 * scale * size)) + " MB";
        Measure(path, label.c_str());
        if (!std::getenv("KV_BENCH_KEEP")) std::remove(path.c_str());
    }
    rmdir(folder);
    return 0;
}
