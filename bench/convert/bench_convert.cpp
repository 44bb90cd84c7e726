// Times the mesh conversions on the road of a Boolean command: reading a
// 30000-vertex polyface mesh into ON_Mesh, writing an ON_Mesh back into a
// new polyface mesh (and appending it to model space), and the clean-up of a
// one-million-face ON_Mesh that the readers run.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <cstdio>
#include <vector>

#include "convert.h"
#include "dbapserv.h"
#include "kvdrawing.h"
#include "kvhost.h"
#include "utilities.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point t0) {
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

// A wavy sheet of rows x columns vertices and one quad per cell, vertices
// shared as a polyface mesh shares them.
ON_Mesh Sheet(int rows, int columns) {
    ON_Mesh mesh((rows - 1) * (columns - 1), rows * columns, false, false);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            mesh.SetVertex(r * columns + c, ON_3dPoint(c, r, std::sin(0.1 * c) * std::cos(0.1 * r)));
    for (int r = 0; r + 1 < rows; ++r)
        for (int c = 0; c + 1 < columns; ++c) {
            const int v = r * columns + c;
            mesh.SetQuad(mesh.FaceCount(), v, v + 1, v + columns + 1, v + columns);
        }
    return mesh;
}

// What a reader of triangles hands over before its clean-up: every face with
// its own three vertices, one face in a hundred collapsed, and vertices no
// face uses.
ON_Mesh LooseTriangles(int faceCount) {
    ON_Mesh mesh(faceCount, 3 * faceCount + 1000, false, false);
    const int columns = 1000;
    for (int f = 0; f < faceCount; ++f) {
        const int cell = f / 2, r = cell / columns, c = cell % columns;
        const ON_3dPoint p00(c, r, 0), p10(c + 1, r, 0.5), p01(c, r + 1, 0.25), p11(c + 1, r + 1, 1);
        const ON_3dPoint t0 = p00, t1 = f % 2 ? p11 : p10, t2 = f % 2 ? p01 : p11;
        const int v = mesh.VertexCount();
        mesh.SetVertex(v, t0);
        mesh.SetVertex(v + 1, t1);
        mesh.SetVertex(v + 2, f % 100 == 99 ? t1 : t2);
        mesh.SetTriangle(f, v, v + 1, v + 2);
    }
    for (int i = 0; i < 1000; ++i)
        mesh.SetVertex(mesh.VertexCount(), ON_3dPoint(-i, -1, 0));
    return mesh;
}

double Best(const std::vector<double>& times) {
    return *std::min_element(times.begin(), times.end());
}

double Median(std::vector<double> times) {
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

} // namespace

int main() {
    kvhost::StartSession();
    kvdrawing::NewDrawing();
    const int runs = 7;

    const ON_Mesh sheet = Sheet(150, 200);
    std::printf("polyface mesh: %d vertices, %d quads, %d runs\n", sheet.VertexCount(), sheet.FaceCount(),
                runs);
    std::vector<double> write, append, read;
    for (int run = 0; run < runs; ++run) {
        auto polyface = std::make_unique<AcDbPolyFaceMesh>();
        auto t = Clock::now();
        if (!MeshToPolyFaceMesh(sheet, polyface.get())) {
            std::printf("write failed: %ls\n", static_cast<const wchar_t*>(LastConversionErrorText()));
            return 1;
        }
        write.push_back(Seconds(t));
        t = Clock::now();
        if (AppendEntity(polyface.get(), L"", AcCmColor()) != Acad::eOk) {
            std::printf("append failed\n");
            return 1;
        }
        const AcDbObjectId id = polyface->objectId();
        polyface.release()->close();
        append.push_back(Seconds(t));

        AcDbPolyFaceMesh* opened = nullptr;
        acdbOpenObject(opened, id, AcDb::kForRead);
        ON_Mesh mesh;
        t = Clock::now();
        const int ok = PolyFaceMeshToMesh(opened, mesh);
        read.push_back(Seconds(t));
        opened->close();
        if (!ok || mesh.VertexCount() != sheet.VertexCount() || mesh.FaceCount() != sheet.FaceCount()) {
            std::printf("read back %d vertices, %d faces\n", mesh.VertexCount(), mesh.FaceCount());
            return 1;
        }
    }
    std::printf("read polyface into ON_Mesh (PolyFaceMeshToMesh): best %.4f s, median %.4f s\n", Best(read),
                Median(read));
    std::printf("write ON_Mesh into a new polyface (MeshToPolyFaceMesh): best %.4f s, median %.4f s\n",
                Best(write), Median(write));
    std::printf("append the filled polyface to model space: best %.4f s, median %.4f s\n", Best(append),
                Median(append));

    std::vector<double> cull, degenerate, compact, total;
    int faces = 0, vertices = 0;
    for (int run = 0; run < 3; ++run) {
        ON_Mesh mesh = LooseTriangles(1000000);
        auto t = Clock::now();
        mesh.CullUnusedVertices();
        cull.push_back(Seconds(t));
        auto t1 = Clock::now();
        mesh.CullDegenerateFaces();
        degenerate.push_back(Seconds(t1));
        t1 = Clock::now();
        mesh.Compact();
        compact.push_back(Seconds(t1));
        total.push_back(Seconds(t));
        faces = mesh.FaceCount();
        vertices = mesh.VertexCount();
    }
    std::printf("clean-up of 1000000 faces, 3001000 vertices -> %d faces, %d vertices (best of 3):\n", faces,
                vertices);
    std::printf("  CullUnusedVertices %.4f s, CullDegenerateFaces %.4f s, Compact %.4f s, total %.4f s\n",
                Best(cull), Best(degenerate), Best(compact), Best(total));
    kvhost::EndSession();
    return 0;
}
