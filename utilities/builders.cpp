// Vertex-list builders: 3D polyline vertices, polyface vertices and face
// records, erasing lists of entities, and polygon mesh to polyface mesh.
#include <algorithm>
#include <memory>

#include "utilities.h"

namespace {

// Creates the sub-object, hands it to its owner and closes it; one the
// owner refused belongs to nobody and is deleted.
template <class Sub, class Append>
Acad::ErrorStatus AppendSubObject(std::unique_ptr<Sub> sub, Append append) {
    const Acad::ErrorStatus es = append(sub.get());
    if (es == Acad::eOk) sub.release()->close();
    return es;
}

} // namespace

Acad::ErrorStatus AppendPolylineVertex(AcDb3dPolyline* polyline, const AcGePoint3d& position) {
    return AppendSubObject(std::make_unique<AcDb3dPolylineVertex>(position),
                           [&](AcDb3dPolylineVertex* v) { return polyline->appendVertex(v); });
}

Acad::ErrorStatus AppendFaceVertex(AcDbPolyFaceMesh* mesh, const AcGePoint3d& position) {
    return AppendSubObject(std::make_unique<AcDbPolyFaceMeshVertex>(position),
                           [&](AcDbPolyFaceMeshVertex* v) { return mesh->appendVertex(v); });
}

Acad::ErrorStatus AppendFaceRecord(AcDbPolyFaceMesh* mesh, int v0, int v1, int v2, int v3) {
    auto face =
        std::make_unique<AcDbFaceRecord>(static_cast<Adesk::Int16>(v0), static_cast<Adesk::Int16>(v1),
                                         static_cast<Adesk::Int16>(v2), static_cast<Adesk::Int16>(v3));
    return AppendSubObject(std::move(face), [&](AcDbFaceRecord* f) { return mesh->appendFaceRecord(f); });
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
        AcDbObject* object = nullptr;
        // A vertex that cannot be read is left out; the grid below then
        // names vertices the host refuses, and those faces are missing.
        if (acdbOpenObject(object, it->objectId(), AcDbPolygonMeshVertex::desc(), AcDb::kForRead) !=
            Acad::eOk)
            continue;
        const AcGePoint3d position = static_cast<AcDbPolygonMeshVertex*>(object)->position();
        if (AppendFaceVertex(destination, position) == Acad::eOk) ++copied;
        object->close();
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
