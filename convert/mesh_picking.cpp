// Mesh picking and mesh selection: the user hands 3D faces, polyface meshes
// and polygon meshes to the conversion module, read into ON_Mesh. A failed
// pick or selection leaves the utility module's text here too, so that a
// caller reads one last-error text.
#include "convert_internal.h"

namespace {

// The classes a mesh pick or selection admits; 2D solids are not among them.
void BuildMeshFilter(ClassNameFilter& filter) {
    filter.Add(L"AcDbFace");
    filter.Add(L"AcDbPolyFaceMesh");
    filter.Add(L"AcDbPolygonMesh");
}

} // namespace

int PickMesh(CString& prompt, int highlight, ON_Mesh& mesh, AcDbObjectId& id) {
    ClassNameFilter filter;
    BuildMeshFilter(filter);
    if (!PickEntityOfClass(prompt, highlight, &filter, id)) {
        ConversionErrorText = LastUtilityErrorText();
        return 0;
    }
    const OpenedObject<AcDbEntity> entity(id, AcDb::kForRead);
    if (!entity.get()) {
        ConversionErrorText = ErrorStatusText(entity.status());
        return 0;
    }
    return EntityToMesh(entity.get(), mesh);
}

int PickMesh(CString& prompt, int highlight, ON_Mesh& mesh) {
    AcDbObjectId id;
    return PickMesh(prompt, highlight, mesh, id);
}

int SelectMeshes(CString& prompt, int highlight, ON_ClassArray<ON_Mesh>& meshes, AcArray<AcDbObjectId>& ids) {
    ClassNameFilter filter;
    BuildMeshFilter(filter);
    if (!SelectEntitiesOfClass(prompt, highlight, &filter, &ids)) {
        ConversionErrorText = LastUtilityErrorText();
        return 0;
    }
    meshes.Empty();
    ON_Mesh read;
    for (int i = 0; i < ids.length(); ++i) {
        const OpenedObject<AcDbEntity> entity(ids[i], AcDb::kForRead);
        if (entity.get() && EntityToMesh(entity.get(), read) == 1) meshes.Append(read);
    }
    if (meshes.Count() == 0) {
        ConversionErrorText = L"Meshes not selected";
        return 0;
    }
    return 1;
}

int SelectMeshes(CString& prompt, int highlight, ON_ClassArray<ON_Mesh>& meshes) {
    AcArray<AcDbObjectId> ids(0, 8);
    return SelectMeshes(prompt, highlight, meshes, ids);
}
