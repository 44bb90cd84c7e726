#pragma once
// A polyhedron whose faces are triangles or quads as the ON_Mesh that the
// bridge's mesh side takes: coordinates in floats, one mesh face per face.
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

} // namespace kvbench
