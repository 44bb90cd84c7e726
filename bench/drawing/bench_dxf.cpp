// Reading and writing time of DXF drawings: first a drawing of two 3D solids
// of about 250,000 faces each (the Boolean commands' benchmark case), then
// drawings with large polyface meshes and a solid with large SAT text, at two
// sizes each, to show the cost is linear.
//
// usage: bench_dxf [scale] [faces]
//   scale 1 writes SAT text of about 100 and 200 MB in the second part (0 skips it);
//   faces is the face count of each solid in the first part (default 250000).
// Files go to $TMPDIR (default /tmp); saves end with fsync, so a disk-backed
// folder measures the disk too.
#include <kvformats/sat.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "dbents.h"
#include "dbsol3d.h"
#include "dbsymtb.h"
#include "mesh_gen.h"
#include "sat_filler.h"
#include "utf8.h"

namespace {

// Processor time of the whole process (every thread), user and system.
double CpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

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
    auto* solid = new AcDb3dSolid;
    solid->setSatText(kvbench::fillerSatText(satBytes));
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

double FileMB(const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return 0;
    std::fseek(f, 0, SEEK_END);
    const double mb = std::ftell(f) / 1e6;
    std::fclose(f);
    return mb;
}

std::string SphereSat(size_t faces, double cx) {
    const kvf::Polyhedron sphere = kvbench::uvSphere(kvbench::uvSphereRings(faces), cx, 0, 0, 10);
    std::string sat;
    if (const kvf::SatError error = kvf::writeSatText(sat, {&sphere})) {
        std::fprintf(stderr, "%s\n", error.describe().c_str());
        std::exit(1);
    }
    return sat;
}

AcDbObjectId AppendSolid(AcDbDatabase& db, std::string sat) {
    AcDbBlockTableRecord* space = nullptr;
    acdbOpenObject(space, db.modelSpaceId(), AcDb::kForWrite);
    auto* solid = new AcDb3dSolid;
    solid->setSatText(std::move(sat));
    AcDbObjectId id;
    space->appendAcDbEntity(id, solid);
    solid->close();
    space->close();
    return id;
}

// Two overlapping solids of `faces` faces each: saved new (every SAT line
// ciphered), read, saved as read, and saved with a third solid added (what a
// Boolean command leaves: the file as read plus one new solid).
void MeasureSolids(const std::string& base, size_t faces) {
    const std::string path = base + "/solids.dxf";
    const std::string first = SphereSat(faces, 0), second = SphereSat(faces, 5);
    const std::string third = SphereSat(faces, 2.5);
    const double satMB = (first.size() + second.size()) / 1e6;
    double writeNew = 0, read = 0, writeRaw = 0, writeOneNew = 0;
    double cpuNew = 0, cpuRead = 0, cpuRaw = 0, cpuOneNew = 0;
    {
        AcDbDatabase db;
        AppendSolid(db, first);
        AppendSolid(db, second);
        const auto t0 = std::chrono::steady_clock::now();
        const double c0 = CpuSeconds();
        if (db.dxfOut(kvwin32::FromUtf8(path).c_str()) != Acad::eOk) {
            std::printf("save: %s\n", kvwin32::ToUtf8(db.lastDxfError()).c_str());
            return;
        }
        writeNew = Seconds(t0);
        cpuNew = CpuSeconds() - c0;
    }
    const double mb = FileMB(path);
    double addedMB = 0;
    {
        AcDbDatabase db;
        auto t0 = std::chrono::steady_clock::now();
        double c0 = CpuSeconds();
        if (db.readDxfFile(kvwin32::FromUtf8(path).c_str()) != Acad::eOk) {
            std::printf("read: %s\n", kvwin32::ToUtf8(db.lastDxfError()).c_str());
            return;
        }
        read = Seconds(t0);
        cpuRead = CpuSeconds() - c0;
        t0 = std::chrono::steady_clock::now();
        c0 = CpuSeconds();
        db.dxfOut(kvwin32::FromUtf8(path + ".as_read.dxf").c_str());
        writeRaw = Seconds(t0);
        cpuRaw = CpuSeconds() - c0;
        AppendSolid(db, third);
        t0 = std::chrono::steady_clock::now();
        c0 = CpuSeconds();
        db.dxfOut(kvwin32::FromUtf8(path + ".one_new.dxf").c_str());
        writeOneNew = Seconds(t0);
        cpuOneNew = CpuSeconds() - c0;
        addedMB = FileMB(path + ".one_new.dxf");
    }
    std::printf("two solids of %zu faces: SAT %.1f MB, DXF %.1f MB\n", faces, satMB, mb);
    std::printf("  (wall time, MB/s of the DXF, and processor time of all threads)\n");
    std::printf("  save new (both ciphered)   %6.3f s  %7.1f MB/s  cpu %6.3f s\n", writeNew, mb / writeNew,
                cpuNew);
    std::printf("  read                       %6.3f s  %7.1f MB/s  cpu %6.3f s\n", read, mb / read, cpuRead);
    std::printf("  save as read               %6.3f s  %7.1f MB/s  cpu %6.3f s\n", writeRaw, mb / writeRaw,
                cpuRaw);
    std::printf("  save with a third solid    %6.3f s  %7.1f MB/s  cpu %6.3f s  (%.1f MB)\n", writeOneNew,
                addedMB / writeOneNew, cpuOneNew, addedMB);
    std::fflush(stdout);
    for (const char* suffix : {"", ".as_read.dxf", ".one_new.dxf"})
        if (!std::getenv("KV_BENCH_KEEP") || *suffix) std::remove((path + suffix).c_str());
}

} // namespace

int main(int argc, char** argv) {
    const double scale = argc > 1 ? std::atof(argv[1]) : 1.0;
    const size_t faces = argc > 2 ? static_cast<size_t>(std::atol(argv[2])) : 250000;
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/kvbench-XXXXXX";
    if (!mkdtemp(&pattern[0])) return 1;
    const std::string base = pattern;
    const char* folder = pattern.c_str();
    if (faces > 0) MeasureSolids(base, faces);
    for (int size = 1; size <= 2 && scale > 0; ++size) {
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
