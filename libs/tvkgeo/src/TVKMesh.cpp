#include "TVKGeo.h"

#include <climits>

namespace {

int AddFace(ON_Mesh& mesh, const ON_3dPoint* corners, int corner_count) {
    const int v0 = mesh.VertexCount();
    if (v0 > INT_MAX - corner_count || mesh.FaceCount() == INT_MAX) return 0;
    for (int k = 0; k < corner_count; ++k)
        mesh.SetVertex(v0 + k, corners[k]);
    const int f = mesh.FaceCount();
    if (corner_count == 3)
        mesh.SetTriangle(f, v0, v0 + 1, v0 + 2);
    else
        mesh.SetQuad(f, v0, v0 + 1, v0 + 2, v0 + 3);
    return 1;
}

} // namespace

int TVKMesh::AddTriangle(ON_Mesh& mesh, const ON_3dPoint& a, const ON_3dPoint& b, const ON_3dPoint& c) {
    const ON_3dPoint corners[3] = {a, b, c};
    return AddFace(mesh, corners, 3);
}

int TVKMesh::AddQuad(ON_Mesh& mesh, const ON_3dPoint& a, const ON_3dPoint& b, const ON_3dPoint& c,
                     const ON_3dPoint& d) {
    const ON_3dPoint corners[4] = {a, b, c, d};
    return AddFace(mesh, corners, 4);
}
