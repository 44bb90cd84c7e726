// Times the clean-up of a one-million-face ON_Mesh (as the mesh readers run
// it) and writing it as a 3DM archive.
//
// The mesh is what a polyface or STL read hands over: a closed, wavy tube of
// triangles whose every face has its own three vertices (3 million vertices
// for 1 million faces), with 1% of the faces degenerate and some vertices no
// face uses.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "opennurbs.h"

namespace {

double Seconds(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

ON_Mesh BuildMesh(int rings, int segments) {
    const int face_count = 2 * rings * segments;
    ON_Mesh m(face_count, 3 * face_count + 1000, false, false);
    auto at = [&](int r, int s) {
        const double a = 2.0 * 3.141592653589793 * (s % segments) / segments;
        const double radius = 10.0 + std::sin(0.05 * r) + 0.2 * std::cos(7 * a);
        return ON_3dPoint(radius * std::cos(a), radius * std::sin(a), 0.1 * r);
    };
    int f = 0;
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s < segments; ++s) {
            const ON_3dPoint p00 = at(r, s), p01 = at(r, s + 1), p10 = at(r + 1, s), p11 = at(r + 1, s + 1);
            const ON_3dPoint tri[2][3] = {{p00, p01, p11}, {p00, p11, p10}};
            for (const auto& t : tri) {
                const int v = m.VertexCount();
                // Every hundredth face collapses one corner onto another.
                const bool degenerate = (f % 100) == 99;
                m.SetVertex(v, t[0]);
                m.SetVertex(v + 1, t[1]);
                m.SetVertex(v + 2, degenerate ? t[1] : t[2]);
                m.SetTriangle(f++, v, v + 1, v + 2);
            }
        }
    for (int i = 0; i < 1000; ++i)
        m.SetVertex(m.VertexCount(), ON_3dPoint(-i, 0, 0)); // unused
    return m;
}

} // namespace

int main(int argc, char** argv) {
    const std::string out_dir = argc > 1 ? argv[1] : "/tmp";
    const int rings = 1000, segments = 500; // 1,000,000 triangles
    auto t = std::chrono::steady_clock::now();
    ON_Mesh mesh = BuildMesh(rings, segments);
    std::printf("build: %d vertices, %d faces in %.3f s\n", mesh.VertexCount(), mesh.FaceCount(), Seconds(t));

    const auto clean_start = std::chrono::steady_clock::now();
    t = std::chrono::steady_clock::now();
    const int culled_vertices = mesh.CullUnusedVertices();
    std::printf("CullUnusedVertices:  %.3f s (%d vertices removed, degenerate faces culled first)\n",
                Seconds(t), culled_vertices);
    t = std::chrono::steady_clock::now();
    const int culled_faces = mesh.CullDegenerateFaces();
    std::printf("CullDegenerateFaces: %.3f s (%d faces changed on the second pass)\n", Seconds(t),
                culled_faces);
    t = std::chrono::steady_clock::now();
    mesh.Compact();
    std::printf("Compact:             %.3f s\n", Seconds(t));
    t = std::chrono::steady_clock::now();
    const bool valid = mesh.IsValid();
    std::printf("IsValid:             %.3f s (%s)\n", Seconds(t), valid ? "valid" : "NOT valid");
    std::printf("clean-up total:      %.3f s -> %d vertices, %d faces\n", Seconds(clean_start),
                mesh.VertexCount(), mesh.FaceCount());

    t = std::chrono::steady_clock::now();
    const ON_MeshTopology& top = mesh.Topology();
    std::printf("Topology:            %.3f s (%d vertices, %d edges)\n", Seconds(t), top.TopVertexCount(),
                top.TopEdgeCount());

    for (int version : {3, 5}) {
        const std::string path = out_dir + "/bench_onmesh_v" + std::to_string(version) + ".3dm";
        t = std::chrono::steady_clock::now();
        FILE* fp = ON::OpenFile(path.c_str(), "wb");
        if (!fp) {
            std::fprintf(stderr, "cannot create %s\n", path.c_str());
            return 1;
        }
        ON_BinaryFile archive(ON::write3dm, fp);
        const bool ok = ON_WriteOneObjectArchive(archive, version, mesh);
        const long size = std::ftell(fp);
        ON::CloseFile(fp);
        std::printf("write 3DM version %d: %.3f s (%s, %.1f MB)\n", version, Seconds(t),
                    ok ? "ok" : archive.ErrorText().c_str(), size / 1e6);
        std::remove(path.c_str());
        if (!ok) return 1;
    }
    return valid ? 0 : 1;
}
