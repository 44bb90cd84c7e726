// Readers of the mesh-like entities (3D faces, 2D solids, polyface meshes,
// polygon meshes) into ON_Mesh. A reader builds its mesh apart and hands it
// to the caller only when it is whole and valid.
#include <cstdlib>
#include <memory>
#include <utility>

#include "TVKGeo.h"
#include "convert_internal.h"

namespace {

// The clean-up drops a face naming a vertex the polyface lacks without a
// word; that is damage, and the mesh would come back with a hole. A vertex
// number 0 is another matter: drawings hold records of one or two corners,
// which the clean-up rightly drops as faces without area.
bool NamesMissingVertex(const ON_Mesh& mesh) {
    const int vertexCount = mesh.VertexCount();
    for (int j = 0; j < mesh.FaceCount(); ++j)
        for (int k = 0; k < 4; ++k)
            if (mesh.m_F[j].vi[k] >= vertexCount) return true;
    return false;
}

// The clean-up and test every grid and list reader ends with.
int CleanAndAssign(ON_Mesh& built, ON_Mesh& mesh) {
    built.CullUnusedVertices();
    built.CullDegenerateFaces();
    built.Compact();
    if (!built.IsValid()) {
        ConversionErrorText = L"Invalid mesh";
        return 0;
    }
    mesh = std::move(built);
    return 1;
}

} // namespace

int EntityToMesh(AcDbEntity* entity, ON_Mesh& mesh) {
    const CString className = entity->isA()->name();
    if (className == L"AcDbFace") return FaceToMesh(static_cast<AcDbFace*>(entity), mesh);
    if (className == L"AcDbSolid") return Solid2dToMesh(static_cast<AcDbSolid*>(entity), mesh);
    if (className == L"AcDbPolyFaceMesh")
        return PolyFaceMeshToMesh(static_cast<AcDbPolyFaceMesh*>(entity), mesh);
    if (className == L"AcDbPolygonMesh")
        return PolygonMeshToMesh(static_cast<AcDbPolygonMesh*>(entity), mesh);
    ConversionErrorText = L"Entity is not a 3D Face, 2D Solid, PolyFace Mesh or Polygon Mesh";
    return 0;
}

int FaceToMesh(AcDbFace* face, ON_Mesh& mesh) {
    AcGePoint3d corner[4];
    for (Adesk::UInt16 k = 0; k < 4; ++k)
        face->getVertexAt(k, corner[k]);
    ON_Mesh built;
    if (corner[2].isEqualTo(corner[3], AcGeContext::gTol))
        TVKMesh::AddTriangle(built, ToOnPoint(corner[0]), ToOnPoint(corner[1]), ToOnPoint(corner[2]));
    else
        TVKMesh::AddQuad(built, ToOnPoint(corner[0]), ToOnPoint(corner[1]), ToOnPoint(corner[2]),
                         ToOnPoint(corner[3]));
    mesh = std::move(built);
    return 1;
}

int Solid2dToMesh(AcDbSolid* solid, ON_Mesh& mesh) {
    AcGePoint3d corner[4];
    for (Adesk::UInt16 k = 0; k < 4; ++k)
        solid->getPointAt(k, corner[k]);
    ON_Mesh built;
    // A 2D solid keeps its corners in zigzag order: 3 and 2 make the far side.
    if (corner[2].isEqualTo(corner[3], AcGeContext::gTol))
        TVKMesh::AddTriangle(built, ToOnPoint(corner[0]), ToOnPoint(corner[1]), ToOnPoint(corner[2]));
    else
        TVKMesh::AddQuad(built, ToOnPoint(corner[0]), ToOnPoint(corner[1]), ToOnPoint(corner[3]),
                         ToOnPoint(corner[2]));
    mesh = std::move(built);
    return 1;
}

int PolyFaceMeshToMesh(AcDbPolyFaceMesh* polyFaceMesh, ON_Mesh& mesh) {
    const int faceCount = polyFaceMesh->numFaces();
    const int vertexCount = polyFaceMesh->numVertices();
    ON_Mesh built(faceCount > 0 ? faceCount : 0, vertexCount > 0 ? vertexCount : 0, false, false);

    // A sub-object that cannot be read would shift the numbers of the vertices
    // after it or leave a hole: such a mesh is refused rather than read wrong.
    bool whole = true;
    std::unique_ptr<AcDbObjectIterator> iterator(polyFaceMesh->vertexIterator());
    int j = 0;
    for (int i = 0; !iterator->done(); ++i, iterator->step(false, true)) {
        if (i < vertexCount) {
            const OpenedObject<AcDbPolyFaceMeshVertex> vertex(iterator->objectId(), AcDb::kForRead);
            whole &= vertex.ok();
            if (vertex.ok()) built.SetVertex(i, ToOnPoint(vertex->position()));
            continue;
        }
        const OpenedObject<AcDbFaceRecord> record(iterator->objectId(), AcDb::kForRead);
        whole &= record.ok();
        if (!record.ok()) continue;
        Adesk::Int16 read[4];
        int k[4];
        for (Adesk::UInt16 c = 0; c < 4; ++c) {
            record->getVertexAt(c, read[c]);
            // The sign only says whether the edge is visible.
            k[c] = std::abs(static_cast<int>(read[c])) - 1;
        }
        if (read[3] == 0)
            built.SetTriangle(j, k[0], k[1], k[2]);
        else
            built.SetQuad(j, k[0], k[1], k[2], k[3]);
        ++j;
    }
    iterator.reset();

    if (!whole || NamesMissingVertex(built)) {
        ConversionErrorText = L"Invalid mesh";
        return 0;
    }
    return CleanAndAssign(built, mesh);
}

int PolygonMeshToMesh(AcDbPolygonMesh* polygonMesh, ON_Mesh& mesh) {
    ON_Mesh built;
    const int m = polygonMesh->mSize();
    const int n = polygonMesh->nSize();
    const bool mClosed = polygonMesh->isMClosed() == 1;
    const bool nClosed = polygonMesh->isNClosed() == 1;
    const int gridCount = (m > 0 && n > 0) ? m * n : 0;

    // The grid grows as the vertices come, up to M x N, so that sizes that
    // promise more vertices than the mesh holds cost no memory.
    ON_3dPointArray P;
    bool whole = true;
    std::unique_ptr<AcDbObjectIterator> iterator(polygonMesh->vertexIterator());
    for (; !iterator->done() && P.Count() < gridCount; iterator->step(false, true)) {
        const OpenedObject<AcDbPolygonMeshVertex> vertex(iterator->objectId(), AcDb::kForRead);
        whole &= vertex.ok();
        if (vertex.ok()) P.Append(ToOnPoint(vertex->position()));
    }
    iterator.reset();
    // A grid with a point missing or shifted has no cells that can be trusted.
    if (!whole || P.Count() < gridCount) {
        ConversionErrorText = L"Invalid mesh";
        return 0;
    }

    const int L = (m - 1) * n;
    for (int d = 0; d < gridCount; ++d) {
        if ((d + 1) % n != 0 && d < L)
            TVKMesh::AddQuad(built, P[d], P[d + 1], P[d + n + 1], P[d + n]);
        else if (nClosed && (d + 1) % n == 0 && d < L)
            TVKMesh::AddQuad(built, P[d], P[d + 1 - n], P[d + 1], P[d + n]);
        else if (mClosed && d >= L && d != gridCount - 1)
            TVKMesh::AddQuad(built, P[d], P[d + 1], P[d + 1 - L], P[d - L]);
    }
    if (mClosed && nClosed && gridCount > 0)
        TVKMesh::AddQuad(built, P[gridCount - 1], P[(m - 1) * n], P[0], P[n - 1]);
    P.Destroy();

    return CleanAndAssign(built, mesh);
}
