// Times the data-exchange library on a mesh of about a million triangles (a UV
// sphere), as the Boolean commands hand it over: with shared vertices, and as
// a soup whose every face has corners of its own (the writer welds them).
// Then times the SAT path of the Boolean commands stage by stage on a mesh of
// 250,000 triangles: welding, MeshToSAT whole, the SAT writer's and reader's
// stages. Usage: bench_qdlib [triangles] [folder]; the files are removed
// afterwards.
#include "QDLib.h"
#include "mesh_io.h"
#include "stage_clock.h"

#include <kvformats/sat.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <vector>
#include <string>

#include "mesh_gen.h"

namespace {

ON_Mesh ToMesh(const kvf::Polyhedron& body, bool soup) {
    const int faces = static_cast<int>(body.faceCount());
    ON_Mesh mesh(faces, soup ? 3 * faces : static_cast<int>(body.vertexCount()), false, false);
    auto point = [&](uint32_t v) {
        const double* p = &body.points[3 * size_t(v)];
        return ON_3dPoint(p[0], p[1], p[2]);
    };
    if (!soup)
        for (size_t v = 0; v < body.vertexCount(); ++v)
            mesh.SetVertex(static_cast<int>(v), point(uint32_t(v)));
    for (int f = 0; f < faces; ++f) {
        const uint32_t* t = &body.loopVertices[body.loopStart[size_t(f)]];
        if (soup) {
            const int base = mesh.VertexCount();
            for (int k = 0; k < 3; ++k)
                mesh.SetVertex(base + k, point(t[k]));
            mesh.SetTriangle(f, base, base + 1, base + 2);
        } else {
            mesh.SetTriangle(f, int(t[0]), int(t[1]), int(t[2]));
        }
    }
    return mesh;
}

void Time(const char* what, const std::string& path, const std::function<int()>& run,
          const CString& (*)() = nullptr) {
    const auto t0 = std::chrono::steady_clock::now();
    const int ok = run();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    std::printf("%-34s %8.3f s  %8.1f MB%s\n", what, seconds, ec ? 0.0 : double(size) / 1e6,
                ok ? "" : "  FAILED");
}

// Per stage: the fastest and slowest of the runs, in order of first report.
struct Stages {
    std::vector<std::string> order;
    std::map<std::string, std::pair<double, double>> range;
    void add(const std::string& stage, double seconds) {
        auto found = range.find(stage);
        if (found == range.end()) {
            order.push_back(stage);
            range[stage] = {seconds, seconds};
        } else {
            found->second.first = std::min(found->second.first, seconds);
            found->second.second = std::max(found->second.second, seconds);
        }
    }
    void print() const {
        for (const std::string& stage : order)
            std::printf("  %-40s %6.3f .. %.3f s\n", stage.c_str(), range.at(stage).first,
                        range.at(stage).second);
    }
};
Stages* current = nullptr;

void RecordStage(const char* stage, double seconds) {
    current->add(stage, seconds);
}

double Seconds(const std::function<void()>& run) {
    const auto t0 = std::chrono::steady_clock::now();
    run();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// The SAT path of the Boolean commands for one mesh of the given kind.
void SatStages(const ON_Mesh& mesh, const kvf::Polyhedron& body, const std::string& path, const char* kind) {
    const CString cpath(path.c_str());
    Stages stages;
    current = &stages;
    kvf::detail::stageReport = &RecordStage;
    for (int run = 0; run < 3; ++run) {
        std::vector<uint32_t> weldedOf, firstOf;
        stages.add("weld (alone)", Seconds([&] {
                       qdlib::WeldPoints(&mesh.m_V[0].x, size_t(mesh.VertexCount()), weldedOf, firstOf);
                   }));
        int ok = 0;
        stages.add("MeshToSAT (whole)", Seconds([&] { ok = QDACISMesh::MeshToSAT(mesh, cpath, 1); }));
        if (!ok) std::printf("  MeshToSAT FAILED\n");
        kvf::SatReadResult read;
        stages.add("readSatFile (whole)", Seconds([&] { read = kvf::readSatFile(path); }));
        if (!read.ok() || read.bodies.size() != 1 || read.bodies[0].faceCount() != size_t(mesh.FaceCount()))
            std::printf("  reading back FAILED: %s\n", read.error.describe().c_str());
        // The writer's stages, on the same body as the library builds it.
        stages.add("writeSatFile of the body (whole)", Seconds([&] { kvf::writeSatFile(path, body); }));
    }
    kvf::detail::stageReport = nullptr;
    std::printf("SAT path, %s, %d triangles (ranges of 3 runs):\n", kind, mesh.FaceCount());
    stages.print();
    std::filesystem::remove(path);
}

} // namespace

int main(int argc, char** argv) {
    const size_t triangles = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 1000000;
    const std::string dir = argc > 2 ? argv[2] : std::filesystem::temp_directory_path().string();
    const kvf::Polyhedron sphere = kvbench::uvSphere(kvbench::uvSphereRings(triangles), 0, 0, 0, 10.0);
    const ON_Mesh shared = ToMesh(sphere, false);
    const ON_Mesh soup = ToMesh(sphere, true);
    std::printf("mesh: %d triangles, %d shared vertices, %d soup vertices\n", shared.FaceCount(),
                shared.VertexCount(), soup.VertexCount());

    const std::string sat = dir + "/bench_qdlib.sat", stl = dir + "/bench_qdlib.stl",
                      ascii = dir + "/bench_qdlib_ascii.stl", obj = dir + "/bench_qdlib.obj",
                      dm3 = dir + "/bench_qdlib.3dm";
    const CString satPath(sat.c_str()), stlPath(stl.c_str()), asciiPath(ascii.c_str()), objPath(obj.c_str()),
        dm3Path(dm3.c_str());
    Time("MeshToSAT (shared vertices)", sat, [&] { return QDACISMesh::MeshToSAT(shared, satPath, 1); });
    Time("MeshToSAT (soup, welded)", sat, [&] { return QDACISMesh::MeshToSAT(soup, satPath, 1); });
    Time("MeshToSTL binary", stl, [&] { return QDSTL::MeshToSTL(shared, stlPath, QDSTL::kBinary); });
    Time("MeshToSTL ASCII", ascii, [&] { return QDSTL::MeshToSTL(shared, asciiPath, QDSTL::kAscii); });
    ON_Mesh read;
    Time("STLToMesh binary (welds)", stl, [&] { return QDSTL::STLToMesh(stlPath, read); });
    Time("STLToMesh ASCII (welds)", ascii, [&] { return QDSTL::STLToMesh(asciiPath, read); });
    Time("MeshToOBJ", obj, [&] { return QDOBJ::MeshToOBJ(shared, objPath, 0); });
    Time("GeometryTo3DM version 5", dm3, [&] { return QD3DM::GeometryTo3DM(&shared, dm3Path, 5); });
    for (const std::string& path : {sat, stl, ascii, obj, dm3})
        std::filesystem::remove(path);

    const kvf::Polyhedron quarter = kvbench::uvSphere(kvbench::uvSphereRings(250000), 0, 0, 0, 10.0);
    SatStages(ToMesh(quarter, false), quarter, sat, "shared vertices");
    SatStages(ToMesh(quarter, true), quarter, sat, "soup, welded");
    return 0;
}
