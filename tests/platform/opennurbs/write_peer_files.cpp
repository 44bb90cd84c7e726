// Writes 3DM archives for the rhino3dm peer check, and a manifest (JSON) of
// what each one must hold, into the folder given as the only argument.
#include <cstdio>
#include <string>

#include "opennurbs.h"

namespace {

// A wavy grid of n x n quads, the last row split into triangles so both kinds
// of face are present. Far from the origin its coordinates have fractions
// that only the double-precision vertices hold.
ON_Mesh Grid(int n, bool with_normals_and_colors, bool far) {
    ON_Mesh m;
    const ON_3dPoint origin = far ? ON_3dPoint(1e6 + 0.1, 1e4 + 0.1, 1000.1) : ON_3dPoint(-3.25, 1e3, 0);
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i) {
            const int v = m.VertexCount();
            m.SetVertex(v, ON_3dPoint(origin.x + 0.5 * i, origin.y + 0.25 * j,
                                      origin.z + ((i * 7 + j * 3) % 11) * 0.125));
            if (with_normals_and_colors) {
                ON_3dVector n(i % 3, 1.0, j % 5);
                n.Unitize();
                m.m_N.Append(ON_3fVector(n));
                m.m_C.Append(ON_Color(i % 256, j % 256, (i + j) % 256));
            }
        }
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            const int v = j * (n + 1) + i;
            if (j == n - 1) {
                m.SetTriangle(m.FaceCount(), v, v + 1, v + n + 2);
                m.SetTriangle(m.FaceCount(), v, v + n + 2, v + n + 1);
            } else {
                m.SetQuad(m.FaceCount(), v, v + 1, v + n + 2, v + n + 1);
            }
        }
    return m;
}

void Entry(FILE* manifest, bool first, const std::string& file, int version, const ON_Mesh& m,
           bool carries_doubles) {
    std::fprintf(manifest,
                 "%s\n  {\"file\": \"%s\", \"version\": %d, \"vertices\": %d, \"faces\": %d,"
                 " \"normals\": %d, \"colors\": %d, \"doubles\": %s, \"sampleVertices\": [",
                 first ? "" : ",", file.c_str(), version, m.VertexCount(), m.FaceCount(),
                 m.HasVertexNormals() ? m.VertexCount() : 0, m.HasVertexColors() ? m.VertexCount() : 0,
                 carries_doubles ? "true" : "false");
    // Exact decimal forms: the floats as a reader gets them, the doubles as they were set.
    const int vs[] = {0, 1, m.VertexCount() / 2, m.VertexCount() - 1};
    for (int k = 0; k < 4; ++k)
        std::fprintf(manifest, "%s[%d, %.17g, %.17g, %.17g]", k ? ", " : "", vs[k], double(m.m_V[vs[k]].x),
                     double(m.m_V[vs[k]].y), double(m.m_V[vs[k]].z));
    std::fprintf(manifest, "], \"sampleDoubles\": [");
    for (int k = 0; k < 4 && carries_doubles; ++k) {
        const ON_3dPoint p = m.Vertex(vs[k]);
        std::fprintf(manifest, "%s[%.17g, %.17g, %.17g]", k ? ", " : "", p.x, p.y, p.z);
    }
    std::fprintf(manifest, "], \"sampleFaces\": [");
    const int fs[] = {0, m.FaceCount() / 2, m.FaceCount() - 1};
    for (int k = 0; k < 3; ++k) {
        const int* vi = m.m_F[fs[k]].vi;
        std::fprintf(manifest, "%s[%d, %d, %d, %d, %d]", k ? ", " : "", fs[k], vi[0], vi[1], vi[2], vi[3]);
    }
    std::fprintf(manifest, "]");
    if (m.HasVertexColors()) {
        const int i = vs[2];
        const ON_Color c = m.m_C[i];
        std::fprintf(manifest, ", \"sampleColor\": [%d, %d, %d, %d]", i, c.Red(), c.Green(), c.Blue());
    }
    std::fprintf(manifest, "}");
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s output-folder\n", argv[0]);
        return 2;
    }
    const std::string dir = argv[1];
    struct Job {
        const char* name;
        int version;
        int cells;
        bool extras;
        bool far;
    };
    // Byte, short and int face indices; stored and deflated buffers; both
    // chunk-length sizes; double-precision vertices, which only version 5 carries.
    const Job jobs[] = {{"small_v3.3dm", 3, 3, false, false},   {"small_v5.3dm", 5, 3, false, false},
                        {"colored_v3.3dm", 3, 40, true, false}, {"colored_v5.3dm", 5, 40, true, false},
                        {"large_v3.3dm", 3, 300, false, false}, {"large_v4.3dm", 4, 300, true, false},
                        {"large_v5.3dm", 5, 300, false, false}, {"far_v4.3dm", 4, 3, false, true},
                        {"far_v5.3dm", 5, 3, false, true},      {"far_colored_v5.3dm", 5, 40, true, true}};
    FILE* manifest = std::fopen((dir + "/manifest.json").c_str(), "w");
    if (!manifest) {
        std::fprintf(stderr, "cannot create %s/manifest.json\n", dir.c_str());
        return 1;
    }
    std::fprintf(manifest, "[");
    bool first = true;
    for (const Job& job : jobs) {
        const ON_Mesh mesh = Grid(job.cells, job.extras, job.far);
        const std::string path = dir + "/" + job.name;
        FILE* fp = ON::OpenFile(path.c_str(), "wb");
        if (!fp) {
            std::fprintf(stderr, "cannot create %s\n", path.c_str());
            return 1;
        }
        ON_BinaryFile archive(ON::write3dm, fp);
        const bool ok = ON_WriteOneObjectArchive(archive, job.version, mesh);
        ON::CloseFile(fp);
        if (!ok) {
            std::fprintf(stderr, "%s: %s\n", path.c_str(), archive.ErrorText().c_str());
            return 1;
        }
        Entry(manifest, first, job.name, job.version, mesh, job.version == 5);
        first = false;
    }
    std::fprintf(manifest, "\n]\n");
    std::fclose(manifest);
    return 0;
}
