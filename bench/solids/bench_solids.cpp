// Times the host's solid entities on two overlapping spheres of about 250,000
// triangles each: the stages a Boolean command goes through (acisIn of a
// mesh's SAT, cleanBody, booleanOper, stlOut) and acisOut.
//   bench_solids [triangles] [folder]
#include "mesh_gen.h"

#include <kvformats/sat.h>
#include <kvmodeller/modeller.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "dbbody.h"
#include "dbsol3d.h"
#include "kvdrawing.h"
#include "utf8.h"

namespace {

using Clock = std::chrono::steady_clock;

double seconds(Clock::time_point since) {
    return std::chrono::duration<double>(Clock::now() - since).count();
}

void report(const char* stage, Clock::time_point since) {
    std::printf("%-34s %8.3f s\n", stage, seconds(since));
    std::fflush(stdout);
}

std::unique_ptr<AcDb3dSolid> readSolid(const std::string& path) {
    AcDbVoidPtrArray entities;
    if (AcDbBody::acisIn(kvwin32::FromUtf8(path).c_str(), entities) != Acad::eOk || entities.length() != 1)
        return nullptr;
    return std::unique_ptr<AcDb3dSolid>(AcDb3dSolid::cast(static_cast<AcDbEntity*>(entities[0])));
}

} // namespace

int main(int argc, char** argv) {
    const size_t triangles = argc > 1 ? size_t(std::atol(argv[1])) : 250000;
    const std::string folder = argc > 2 ? argv[2] : "/tmp";
    kvdrawing::NewDrawing();
    const size_t rings = kvbench::uvSphereRings(triangles);
    const kvf::Polyhedron a = kvbench::uvSphere(rings, 0, 0, 0, 1.0);
    const kvf::Polyhedron b = kvbench::uvSphere(rings, 0.3, 0.2, 0.1, 0.9);
    std::printf("two spheres of %zu triangles\n", a.faceCount());
    const std::string pathA = folder + "/bench_solids_a.sat", pathB = folder + "/bench_solids_b.sat";
    if (kvf::writeSatFile(pathA, a) || kvf::writeSatFile(pathB, b)) return 1;

    Clock::time_point start = Clock::now();
    std::unique_ptr<AcDb3dSolid> target = readSolid(pathA), tool = readSolid(pathB);
    if (!target || !tool) return 1;
    report("acisIn (both)", start);
    start = Clock::now();
    if (target->cleanBody() != Acad::eOk || tool->cleanBody() != Acad::eOk) return 1;
    report("cleanBody (both)", start);
    start = Clock::now();
    kvm::Body checkA(a), checkB(b);
    if (kvm::check(checkA) != kvm::Status::Ok || kvm::check(checkB) != kvm::Status::Ok) return 1;
    report("  of which the modeller's check", start);
    start = Clock::now();
    if (target->booleanOper(AcDb::kBoolUnite, tool.get()) != Acad::eOk) return 1;
    report("booleanOper unite", start);
    start = Clock::now();
    if (target->stlOut(kvwin32::FromUtf8(folder + "/bench_solids.stl").c_str(), false) != Acad::eOk) return 1;
    report("stlOut binary", start);
    AcDbVoidPtrArray out;
    out.append(target.get());
    start = Clock::now();
    if (AcDbBody::acisOut(kvwin32::FromUtf8(folder + "/bench_solids_out.sat").c_str(), out) != Acad::eOk)
        return 1;
    report("acisOut", start);
    for (const std::string& path :
         {pathA, pathB, folder + "/bench_solids.stl", folder + "/bench_solids_out.sat"})
        std::remove(path.c_str());
    return 0;
}
