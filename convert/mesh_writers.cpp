// Writers of ON_Mesh into the drawing: as a polyface mesh the caller owns,
// or as new 3D faces, lines, points or subdivision meshes in model space.
#include <memory>

#include "convert_internal.h"

namespace {

bool IndicesInRange(const ON_MeshFace& face, int vertexCount) {
    for (int k = 0; k < 4; ++k)
        if (face.vi[k] < 0 || face.vi[k] >= vertexCount) return false;
    return true;
}

// A face record holds signed 16-bit vertex numbers. A number that does not
// fit would wrap to another vertex (or to an invisible edge), so it is
// refused as a face naming a vertex the polyface cannot have.
Acad::ErrorStatus AppendMeshFace(AcDbPolyFaceMesh* polyFaceMesh, const ON_MeshFace& face) {
    const int number[4] = {face.vi[0] + 1, face.vi[1] + 1, face.vi[2] + 1,
                           face.vi[2] == face.vi[3] ? 0 : face.vi[3] + 1};
    for (int k = 0; k < 4; ++k) {
        const int lowest = k < 3 ? 1 : 0;
        if (number[k] < lowest || number[k] > AcDbPolyFaceMesh::kMaxVertices)
            return Acad::eInvalidFaceVertexIndex;
    }
    return AppendFaceRecord(polyFaceMesh, number[0], number[1], number[2], number[3]);
}

template <class Writer>
int ForEachMesh(const ON_ClassArray<ON_Mesh>& meshes, const CString& layer, const AcCmColor& color,
                Writer writer) {
    for (int i = 0; i < meshes.Count(); ++i)
        writer(meshes[i], layer, color);
    return 1;
}

} // namespace

int MeshToPolyFaceMesh(const ON_Mesh& mesh, AcDbPolyFaceMesh* polyFaceMesh, Acad::ErrorStatus& status) {
    for (int i = 0; i < mesh.VertexCount(); ++i) {
        status = AppendFaceVertex(polyFaceMesh, ToGePoint(mesh.Vertex(i)));
        if (status != Acad::eOk) {
            ConversionErrorText = ErrorStatusText(status);
            return 0;
        }
    }
    const ON_MeshFace* F = mesh.m_F.Array();
    for (int j = 0; j < mesh.FaceCount(); ++j) {
        status = AppendMeshFace(polyFaceMesh, F[j]);
        if (status != Acad::eOk) {
            ConversionErrorText = ErrorStatusText(status);
            return 0;
        }
    }
    status = Acad::eOk;
    return 1;
}

int MeshToPolyFaceMesh(const ON_Mesh& mesh, AcDbPolyFaceMesh* polyFaceMesh) {
    Acad::ErrorStatus status = Acad::eOk;
    return MeshToPolyFaceMesh(mesh, polyFaceMesh, status);
}

int MeshToFaces(const ON_Mesh& mesh, const CString& layer, const AcCmColor& color) {
    const int vertexCount = mesh.VertexCount();
    for (int j = 0; j < mesh.FaceCount(); ++j) {
        const ON_MeshFace& f = mesh.m_F[j];
        // A face naming a vertex the mesh lacks has no place to be drawn.
        if (!IndicesInRange(f, vertexCount)) continue;
        auto face = std::make_unique<AcDbFace>();
        for (Adesk::UInt16 k = 0; k < 4; ++k)
            face->setVertexAt(k, ToGePoint(mesh.Vertex(f.vi[k])));
        AppendOrDelete(std::move(face), layer, color);
    }
    return 1;
}

int MeshesToFaces(const ON_ClassArray<ON_Mesh>& meshes, const CString& layer, const AcCmColor& color) {
    return ForEachMesh(meshes, layer, color, MeshToFaces);
}

int MeshEdgesToLines(const ON_Mesh& mesh, const CString& layer, const AcCmColor& color) {
    if (mesh.VertexCount() == 0) return 1;
    const ON_MeshTopology& top = mesh.Topology();
    for (int e = 0; e < top.TopEdgeCount(); ++e) {
        const ON_MeshTopologyEdge& edge = top.m_tope[e];
        const AcGePoint3d start = ToGePoint(mesh.Vertex(top.m_topv[edge.m_topvi[0]].m_vi[0]));
        const AcGePoint3d end = ToGePoint(mesh.Vertex(top.m_topv[edge.m_topvi[1]].m_vi[0]));
        AppendOrDelete(std::make_unique<AcDbLine>(start, end), layer, color);
    }
    return 1;
}

int MeshesEdgesToLines(const ON_ClassArray<ON_Mesh>& meshes, const CString& layer, const AcCmColor& color) {
    return ForEachMesh(meshes, layer, color, MeshEdgesToLines);
}

int MeshVerticesToPoints(const ON_Mesh& mesh, const CString& layer, const AcCmColor& color) {
    if (mesh.VertexCount() == 0) return 1;
    const ON_MeshTopology& top = mesh.Topology();
    for (int t = 0; t < top.TopVertexCount(); ++t)
        AppendOrDelete(std::make_unique<AcDbPoint>(ToGePoint(mesh.Vertex(top.m_topv[t].m_vi[0]))), layer,
                       color);
    return 1;
}

int MeshesVerticesToPoints(const ON_ClassArray<ON_Mesh>& meshes, const CString& layer,
                           const AcCmColor& color) {
    return ForEachMesh(meshes, layer, color, MeshVerticesToPoints);
}

int MeshToSubDMesh(const ON_Mesh& mesh, AcDbSubDMesh* subDMesh) {
    const int vertexCount = mesh.VertexCount();
    const int faceCount = mesh.FaceCount();
    AcGePoint3dArray vertices(vertexCount);
    for (int i = 0; i < vertexCount; ++i)
        vertices.append(ToGePoint(mesh.Vertex(i)));
    AcArray<Adesk::Int32> faces(5 * faceCount);
    for (int j = 0; j < faceCount; ++j) {
        const ON_MeshFace& f = mesh.m_F[j];
        const int corners = f.IsTriangle() ? 3 : 4;
        faces.append(corners);
        for (int k = 0; k < corners; ++k)
            faces.append(f.vi[k]);
    }
    subDMesh->setSubDMesh(vertices, faces, 0);
    return 1;
}

int AddSubDMesh(const ON_Mesh& mesh, const CString& layer, const AcCmColor& color) {
    auto subDMesh = std::make_unique<AcDbSubDMesh>();
    MeshToSubDMesh(mesh, subDMesh.get());
    AppendOrDelete(std::move(subDMesh), layer, color);
    return 1;
}

int AddSubDMeshes(const ON_ClassArray<ON_Mesh>& meshes, const CString& layer, const AcCmColor& color) {
    return ForEachMesh(meshes, layer, color, AddSubDMesh);
}
