// Times the solid bridge on two overlapping closed sphere meshes of about
// 250000 triangles each, stage by stage (mesh to SAT, SAT to body, Boolean,
// body to STL, STL to mesh) and end to end through MeshToSolid and
// Solid3dToMesh, against the same union by CGAL called directly.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "QDLib.h"
#include "boolean.h"
#include "cgal_reference.h"
#include "median.h"
#include "kvdrawing.h"
#include "kvhost.h"
#include "mesh_gen.h"
#include "on_mesh_of.h"

namespace {

using Clock = std::chrono::steady_clock;
double Since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

CString TempName(const wchar_t* prefix) {
    wchar_t* name = _wtempnam(_wgetenv(L"temp"), prefix);
    const CString path(name);
    free(name);
    return path;
}

[[noreturn]] void Fail(const char* stage, const CString& text) {
    std::fprintf(stderr, "bench_bridge: %s failed: %ls\n", stage, static_cast<const wchar_t*>(text));
    kvhost::EndSession();
    std::exit(1);
}

// The host's steps of MeshToSolid after the library's write, timed apart.
std::unique_ptr<AcDb3dSolid> ReadSolid(const CString& sat) {
    AcDbVoidPtrArray entities;
    const Acad::ErrorStatus read = AcDbBody::acisIn(sat, entities);
    _wunlink(sat);
    if (read != Acad::eOk || entities.length() == 0) Fail("SAT to body", L"acisIn");
    auto solid = std::make_unique<AcDb3dSolid>();
    AcDbEntity* first = static_cast<AcDbEntity*>(entities[0]);
    solid->setBody(static_cast<AcDb3dSolid*>(first)->body());
    for (int i = 0; i < entities.length(); ++i)
        delete static_cast<AcDbEntity*>(entities[i]);
    if (solid->cleanBody() != Acad::eOk) Fail("SAT to body", L"cleanBody");
    return solid;
}

} // namespace

int main(int, char** argv) {
    // As cadhost runs, so that the direct union meets the same allocator.
    kvhost::UseHugePageMalloc(argv);
    kvhost::StartSession();
    kvdrawing::NewDrawing();
    const size_t rings = kvbench::uvSphereRings(250000);
    const kvf::Polyhedron sphereA = kvbench::uvSphere(rings, 0.0, 0.0, 0.0, 10.0);
    const kvf::Polyhedron sphereB = kvbench::uvSphere(rings, 6.0, 2.0, 1.0, 9.0);
    const ON_Mesh a = kvbench::MeshOf(sphereA);
    const ON_Mesh b = kvbench::MeshOf(sphereB);
    std::printf("two spheres of %d and %d triangles\n", a.FaceCount(), b.FaceCount());

    // Stage by stage.
    const CString satA = TempName(L"TVK"), satB = TempName(L"TVK");
    auto start = Clock::now();
    if (!QDACISMesh::MeshToSAT(a, satA, 1) || !QDACISMesh::MeshToSAT(b, satB, 1))
        Fail("mesh to SAT", QDACISMesh::GetError());
    const double toSat = Since(start);
    start = Clock::now();
    std::unique_ptr<AcDb3dSolid> solidA = ReadSolid(satA), solidB = ReadSolid(satB);
    const double toBody = Since(start);
    start = Clock::now();
    if (solidA->booleanOper(AcDb::kBoolUnite, solidB.get()) != Acad::eOk) Fail("Boolean", L"booleanOper");
    const double boolean = Since(start);
    const CString stl = TempName(L"TVKstl");
    start = Clock::now();
    if (solidA->stlOut(stl, false) != Acad::eOk) Fail("body to STL", L"stlOut");
    const double toStl = Since(start);
    ON_Mesh result;
    start = Clock::now();
    if (!QDSTL::STLToMesh(stl, result)) Fail("STL to mesh", QDSTL::GetError());
    const double toMesh = Since(start);
    _wunlink(stl);
    std::printf("mesh to SAT   %8.3f s (both meshes)\n", toSat);
    std::printf("SAT to body   %8.3f s (both files: read, checks)\n", toBody);
    std::printf("Boolean       %8.3f s\n", boolean);
    std::printf("body to STL   %8.3f s\n", toStl);
    std::printf("STL to mesh   %8.3f s (%d faces)\n", toMesh, result.FaceCount());
    std::printf("stages total  %8.3f s\n", toSat + toBody + boolean + toStl + toMesh);

    // End to end through the bridge's own functions, in rounds that
    // alternate with the direct union, so that both meet the machine in the
    // same state; the ratio is that of the medians.
    constexpr int kRounds = 3;
    std::vector<double> bridgeTimes, directTimes;
    for (int round = 1; round <= kRounds; ++round) {
        start = Clock::now();
        AcDb3dSolid target, operand;
        if (!MeshToSolid(a, &target) || !MeshToSolid(b, &operand))
            Fail("MeshToSolid", LastBooleanErrorText());
        const double toSolids = Since(start);
        if (target.booleanOper(AcDb::kBoolUnite, &operand) != Acad::eOk) Fail("Boolean", L"booleanOper");
        const double combined = Since(start);
        ON_Mesh bridged;
        if (!Solid3dToMesh(&target, bridged, nullptr)) Fail("Solid3dToMesh", LastBooleanErrorText());
        const double bridge = Since(start);
        std::printf("round %d: bridge (MeshToSolid x2, Boolean, Solid3dToMesh) %8.3f s, %d faces\n", round,
                    bridge, bridged.FaceCount());
        std::printf("           MeshToSolid x2 %8.3f s, Boolean %8.3f s, Solid3dToMesh %8.3f s\n", toSolids,
                    combined - toSolids, bridge - combined);
        const kvbench::DirectResult direct = kvbench::DirectUnion(sphereA, sphereB);
        std::printf("         CGAL direct union (meshes built from the triangles, corefinement) %8.3f s, %s, "
                    "%zu faces\n",
                    direct.seconds, direct.ok ? "ok" : "FAILED", direct.faces);
        bridgeTimes.push_back(bridge);
        directTimes.push_back(direct.seconds);
    }
    kvhost::EndSession();
    const double bridge = kvbench::Median(bridgeTimes), direct = kvbench::Median(directTimes);
    std::printf("median of %d rounds: bridge %8.3f s, direct %8.3f s\n", kRounds, bridge, direct);
    std::printf("bridge/direct ratio: %.2f\n", bridge / direct);
    return 0;
}
