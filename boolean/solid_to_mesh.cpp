// 3D solids and bodies into meshes through the temporary STL file, and the
// other conversions of the bridge: objects into meshes or solid copies, and
// meshes into new host entities through a temporary SAT file.
#include <algorithm>
#include <cstdlib>
#include <optional>

#include "QDLib.h"
#include "bridge_internal.h"
#include "convert.h"
#include "utilities.h"

using kvbridge::ClassNameOf;

namespace {

// FACETRES holds the requested value while it lives and the user's value
// before and after. Nothing is touched without a requested value; when the
// user's value cannot be read there is nothing to put back.
class FacetresOverride {
  public:
    explicit FacetresOverride(const double* facetres) {
        if (!facetres) return;
        double current = 0.0;
        if (GetSysVar(L"FACETRES", current)) m_previous = current;
        SetSysVar(L"FACETRES", *facetres);
    }
    ~FacetresOverride() {
        if (m_previous) SetSysVar(L"FACETRES", *m_previous);
    }
    FacetresOverride(const FacetresOverride&) = delete;
    FacetresOverride& operator=(const FacetresOverride&) = delete;

  private:
    std::optional<double> m_previous;
};

// "%s\TVKTemp.stl" in the folder of "temp"; without that variable, in the
// folder that _wtempnam falls back on.
CString TemporaryStlPath() {
    CString folder(_wgetenv(L"temp"));
    if (folder.IsEmpty()) {
        wchar_t* name = _wtempnam(nullptr, L"TVK");
        folder = name ? name : L".";
        free(name);
        const int slash = std::max(folder.ReverseFind(L'\\'), folder.ReverseFind(L'/'));
        folder = slash > 0 ? folder.Left(slash) : CString(L".");
    }
    CString path;
    path.Format(L"%s\\TVKTemp.stl", static_cast<const wchar_t*>(folder));
    return path;
}

// A solid away from the origin is written from a copy whose extents start
// at the origin: binary STL holds floats, whose step grows with the distance
// from the origin, so at the origin it is set by the solid's size alone.
Acad::ErrorStatus WriteShiftedStl(AcDb3dSolid* solid, const AcGeVector3d& shift, const CString& path,
                                  bool& copied) {
    std::unique_ptr<AcRxObject> clone(solid->clone());
    AcDb3dSolid* copy = AcDb3dSolid::cast(clone.get());
    copied = copy != nullptr;
    if (!copy) return Acad::eOk;
    copy->transformBy(AcGeMatrix3d().setToTranslation(shift));
    AcDbObjectId id;
    if (AddToModelSpace(copy, id, nullptr) != Acad::eOk) return copy->stlOut(path, false);
    clone.release(); // the drawing owns it now
    OpenedObject<AcDb3dSolid> added(copy);
    const Acad::ErrorStatus written = added->stlOut(path, false);
    added.close();
    DeleteEntity(id);
    return written;
}

int ReadTemporaryStl(const CString& path, ON_Mesh& mesh) {
    if (!QDSTL::STLToMesh(path, mesh)) {
        BooleanErrorText = QDSTL::GetError();
        return 0;
    }
    _wunlink(path);
    return 1;
}

// A temporary solid holding the body of a copy of a body entity; empty when
// the body gives the null solid.
std::unique_ptr<AcDb3dSolid> SolidOfBody(AcDbBody* body) {
    auto solid = std::make_unique<AcDb3dSolid>();
    if (!BodyToSolid3d(body, solid.get())) return nullptr;
    return solid;
}

} // namespace

int Solid3dToMesh(AcDb3dSolid* solid, ON_Mesh& mesh, const double* facetres) {
    AcDbExtents extents;
    const Acad::ErrorStatus measured = solid->getGeomExtents(extents);
    if (measured != Acad::eOk) {
        BooleanErrorText = ErrorStatusText(measured);
        return 0;
    }
    const AcGePoint3d low = extents.minPoint();
    const AcGeVector3d shift(low.x != 0.0 ? -low.x : 0.0, low.y != 0.0 ? -low.y : 0.0,
                             low.z != 0.0 ? -low.z : 0.0);
    const bool shifted = low.x != 0.0 || low.y != 0.0 || low.z != 0.0;

    Acad::ErrorStatus written = Acad::eOk;
    const CString path = TemporaryStlPath();
    {
        const FacetresOverride facetresForWrite(facetres);
        if (!shifted) {
            written = solid->stlOut(path, false);
        } else {
            bool copied = false;
            written = WriteShiftedStl(solid, shift, path, copied);
            if (!copied) {
                BooleanErrorText = L"Error processing solid";
                return 0;
            }
        }
    }
    if (written != Acad::eOk) {
        BooleanErrorText = L"Unable to write temporary file";
        return 0;
    }
    if (!ReadTemporaryStl(path, mesh)) return 0;
    if (shifted) {
        // Back where the solid lies, in double precision: the floats read are
        // exact, and the doubles keep what adding the shift to them gives.
        mesh.UpdateDoublePrecisionVertices();
        mesh.Translate(ON_3dVector(-shift.x, -shift.y, -shift.z));
    }
    return 1;
}

int Solid3dToPolyFaceMesh(AcDb3dSolid* solid, AcDbPolyFaceMesh* polyFaceMesh, const double* facetres) {
    ON_Mesh mesh;
    if (!Solid3dToMesh(solid, mesh, facetres)) return 0;
    if (!MeshToPolyFaceMesh(mesh, polyFaceMesh)) {
        BooleanErrorText = LastConversionErrorText();
        return 0;
    }
    return 1;
}

int BodyToSolid3d(AcDbBody* body, AcDb3dSolid* target) {
    std::unique_ptr<AcRxObject> clone(body->clone());
    const AcDbBody* copy = AcDbBody::cast(clone.get());
    if (!copy) return 0;
    target->setBody(copy->body());
    return target->isNull() ? 0 : 1;
}

int BodyToMesh(AcDbBody* body, ON_Mesh& mesh, const double* facetres) {
    const std::unique_ptr<AcDb3dSolid> solid = SolidOfBody(body);
    return solid ? Solid3dToMesh(solid.get(), mesh, facetres) : 0;
}

int BodyToPolyFaceMesh(AcDbBody* body, AcDbPolyFaceMesh* polyFaceMesh, const double* facetres) {
    const std::unique_ptr<AcDb3dSolid> solid = SolidOfBody(body);
    return solid ? Solid3dToPolyFaceMesh(solid.get(), polyFaceMesh, facetres) : 0;
}

int ObjectToMesh(AcDbEntity* entity, ON_Mesh& mesh, const double* facetres) {
    const CString className = ClassNameOf(entity);
    if (className == L"AcDbFace") return FaceToMesh(static_cast<AcDbFace*>(entity), mesh);
    if (className == L"AcDbPolyFaceMesh")
        return PolyFaceMeshToMesh(static_cast<AcDbPolyFaceMesh*>(entity), mesh);
    if (className == L"AcDbPolygonMesh")
        return PolygonMeshToMesh(static_cast<AcDbPolygonMesh*>(entity), mesh);
    if (className == L"AcDb3dSolid") return Solid3dToMesh(static_cast<AcDb3dSolid*>(entity), mesh, facetres);
    if (className == L"AcDbBody") return BodyToMesh(static_cast<AcDbBody*>(entity), mesh, facetres);
    BooleanErrorText = L"Entity is not a 3D Face, PolyFace Mesh, Polygon Mesh, Body or 3D Solid";
    return 0;
}

int ObjectToMeshAndColor(const AcDbObjectId& id, ON_Mesh& mesh, const double* facetres) {
    const OpenedObject<AcDbEntity> entity(id, AcDb::kForRead);
    if (!entity.ok()) {
        BooleanErrorText = L"Unable to read object";
        return 0;
    }
    if (!ObjectToMesh(entity.get(), mesh, facetres)) return 0;
    int rgb = 0xFFFFFF;
    GetEntityRgb(id, rgb);
    mesh.m_C.Append(ON_Color(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF, 0));
    return 1;
}

int ObjectsToSolids(const AcArray<AcDbObjectId>& ids, AcArray<AcDb3dSolid*>& solids) {
    solids.setLogicalLength(0);
    for (int i = 0; i < ids.length(); ++i) {
        const std::unique_ptr<AcDb3dSolid> solid = std::make_unique<AcDb3dSolid>();
        if (!ObjectToSolid(ids[i], solid.get())) continue;
        std::unique_ptr<AcRxObject> copy(solid->clone());
        if (AcDb3dSolid* copied = AcDb3dSolid::cast(copy.get())) {
            solids.append(copied);
            copy.release();
        }
    }
    if (solids.length() == 0) {
        BooleanErrorText = L"Unable to solidify objects";
        return 0;
    }
    return 1;
}

int ObjectsToMeshes(const AcArray<AcDbObjectId>& ids, ON_ClassArray<ON_Mesh>& meshes,
                    const double* facetres) {
    meshes.Destroy();
    ON_Mesh working;
    for (int i = 0; i < ids.length(); ++i)
        if (ObjectToMeshAndColor(ids[i], working, facetres)) meshes.Append(working);
    return 1;
}

namespace {

template <class Write> int SatToEntities(Write write, AcDbVoidPtrArray& entities) {
    const CString name = kvbridge::TemporarySatName();
    if (!write(name)) {
        BooleanErrorText = QDACISMesh::GetError();
        return 0;
    }
    const Acad::ErrorStatus status = kvbridge::ReadSatFile(name, entities);
    if (status != Acad::eOk) {
        BooleanErrorText = ErrorStatusText(status);
        return 0;
    }
    return 1;
}

} // namespace

int MeshToAcisEntities(const ON_Mesh& mesh, AcDbVoidPtrArray& entities, int bodyType) {
    return SatToEntities([&](const CString& name) { return QDACISMesh::MeshToSAT(mesh, name, bodyType); },
                         entities);
}

int MeshesToAcisEntities(const ON_ClassArray<ON_Mesh>& meshes, AcDbVoidPtrArray& entities, int bodyType,
                         int bodies) {
    return SatToEntities(
        [&](const CString& name) { return QDACISMesh::MeshToSAT(meshes, name, bodyType, bodies); }, entities);
}

int PolyFaceMeshToAcisEntities(AcDbPolyFaceMesh* polyFaceMesh, AcDbVoidPtrArray& entities) {
    ON_Mesh mesh;
    if (!PolyFaceMeshToMesh(polyFaceMesh, mesh)) {
        BooleanErrorText = LastConversionErrorText();
        return 0;
    }
    return MeshToAcisEntities(mesh, entities, 1);
}

int PolygonMeshToAcisEntities(AcDbPolygonMesh* polygonMesh, AcDbVoidPtrArray& entities) {
    ON_Mesh mesh;
    if (!PolygonMeshToMesh(polygonMesh, mesh)) {
        BooleanErrorText = LastConversionErrorText();
        return 0;
    }
    return MeshToAcisEntities(mesh, entities, 1);
}
