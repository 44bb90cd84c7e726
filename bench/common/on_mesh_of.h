#pragma once
// A polyhedron whose faces are triangles or quads as the ON_Mesh that the
// bridge's mesh side takes (coordinates in floats, one mesh face per face),
// and an ON_Mesh's faces back as triangles.
#include <kvformats/polyhedron.h>

#include "opennurbs.h"

namespace kvbench {

inline ON_Mesh MeshOf(const kvf::Polyhedron& body) {
    ON_Mesh mesh(int(body.faceCount()), int(body.vertexCount()), false, false);
    for (size_t i = 0; i < body.vertexCount(); ++i)
        mesh.SetVertex(int(i), ON_3fPoint(float(body.points[3 * i]), float(body.points[3 * i + 1]),
                                          float(body.points[3 * i + 2])));
    for (size_t f = 0; f < body.faceCount(); ++f) {
        const uint32_t* v = &body.loopVertices[body.loopStart[body.faceLoopStart[f]]];
        const size_t n = body.loopStart[body.faceLoopStart[f] + 1] - body.loopStart[body.faceLoopStart[f]];
        if (n == 4)
            mesh.SetQuad(int(f), int(v[0]), int(v[1]), int(v[2]), int(v[3]));
        else
            mesh.SetTriangle(int(f), int(v[0]), int(v[1]), int(v[2]));
    }
    return mesh;
}

// The faces of an ON_Mesh as a polyhedron of triangles (quads split along
// 0-2), as the CGAL reference takes them.
inline kvf::Polyhedron PolyhedronOf(const ON_Mesh& mesh) {
    kvf::Polyhedron body;
    body.reserve(size_t(mesh.VertexCount()), 2 * size_t(mesh.FaceCount()), 6 * size_t(mesh.FaceCount()));
    for (int i = 0; i < mesh.VertexCount(); ++i)
        body.addPoint(mesh.m_V[i].x, mesh.m_V[i].y, mesh.m_V[i].z);
    for (int j = 0; j < mesh.FaceCount(); ++j) {
        const ON_MeshFace& f = mesh.m_F[j];
        const uint32_t first[3] = {uint32_t(f.vi[0]), uint32_t(f.vi[1]), uint32_t(f.vi[2])};
        body.addFace(first, 3);
        if (f.vi[2] != f.vi[3]) {
            const uint32_t second[3] = {uint32_t(f.vi[0]), uint32_t(f.vi[2]), uint32_t(f.vi[3])};
            body.addFace(second, 3);
        }
    }
    return body;
}

} // namespace kvbench
