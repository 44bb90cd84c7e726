// Vertex-list builders: 3D polyline vertices, polyface vertices and face
// records, erasing lists of entities, and polygon mesh to polyface mesh.
#include <algorithm>
#include <memory>

#include "object_guards.h"

Acad::ErrorStatus AppendPolylineVertex(AcDb3dPolyline* polyline, const AcGePoint3d& position) {
    return AppendOrDelete(std::make_unique<AcDb3dPolylineVertex>(position),
                          [&](AcDb3dPolylineVertex* v) { return polyline->appendVertex(v); });
}

Acad::ErrorStatus AppendFaceVertex(AcDbPolyFaceMesh* mesh, const AcGePoint3d& position) {
    return AppendOrDelete(std::make_unique<AcDbPolyFaceMeshVertex>(position),
                          [&](AcDbPolyFaceMeshVertex* v) { return mesh->appendVertex(v); });
}

Acad::ErrorStatus AppendFaceRecord(AcDbPolyFaceMesh* mesh, int v0, int v1, int v2, int v3) {
    auto face =
        std::make_unique<AcDbFaceRecord>(static_cast<Adesk::Int16>(v0), static_cast<Adesk::Int16>(v1),
                                         static_cast<Adesk::Int16>(v2), static_cast<Adesk::Int16>(v3));
    return AppendOrDelete(std::move(face), [&](AcDbFaceRecord* f) { return mesh->appendFaceRecord(f); });
}

int DeleteEntities(const AcArray<AcDbObjectId>& ids) {
    for (int i = 0; i < ids.length(); ++i) {
        ads_name name;
        if (acdbGetAdsName(name, ids[i]) == Acad::eOk) acdbEntDel(name);
    }
    return 1;
}

int PolygonMeshToPolyFaceMesh(AcDbPolygonMesh* source, AcDbPolyFaceMesh* destination) {
    const int m = source->mSize(), n = source->nSize();
    const bool mClosed = source->isMClosed() == 1, nClosed = source->isNClosed() == 1;

    // Vertices the destination took; a face naming any other is refused by
    // the host, and one past 32767 would wrap to another vertex once narrowed.
    int copied = 0;
    std::unique_ptr<AcDbObjectIterator> it(source->vertexIterator());
    for (; !it->done(); it->step(false, true)) {
        const OpenedObject<AcDbPolygonMeshVertex> vertex(it->objectId(), AcDb::kForRead);
        // A vertex that cannot be read is left out; the grid below then
        // names vertices the host refuses, and those faces are missing.
        if (!vertex.ok()) continue;
        if (AppendFaceVertex(destination, vertex->position()) == Acad::eOk) ++copied;
    }
    it.reset();
    if (m < 1 || n < 1) return 1;

    auto face = [destination, copied](int a, int b, int c, int d) {
        if (a > copied || b > copied || c > copied || d > copied) return;
        AppendFaceRecord(destination, a, b, c, d);
    };
    const int last = m * n - 1, l = (m - 1) * n;
    // Every cell's first corner is d + 1, so no cell past the copied
    // vertices can be added: a header far larger than its vertex list must
    // not cost a pass over its whole nominal grid.
    const int end = std::min(last, copied - 1);
    for (int d = 0; d <= end; ++d) {
        const int g = (d + 1) % n;
        if (g != 0 && d < l)
            face(d + 1, d + 2, d + n + 2, d + n + 1);
        else if (g == 0 && nClosed && d < l)
            face(d + 1, d - n + 2, d + 2, d + n + 1);
        else if (d >= l && mClosed && d != last)
            face(d + 1, d + 2, d - l + 2, d - l + 1);
    }
    if (mClosed && nClosed) face(m * n, (m - 1) * n + 1, 1, n);
    return 1;
}
