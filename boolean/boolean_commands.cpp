// KVUnion, KVIntersect and KVSubtract: the selected meshes and solids
// combined into one 3D solid that replaces them, kept as a solid or written
// as a polyface mesh as the Result setting asks.
#include <memory>
#include <set>
#include <vector>

#include "boolean.h"
#include "convert.h"
#include "object_guards.h"
#include "shell.h"

namespace {

void PrintFailure(const CString& text) {
    acutPrintf(L"Failure [%s]\n", static_cast<const wchar_t*>(text));
}

// The selection highlights what it accepts. Objects that stay in the drawing
// when the run ends are unhighlighted; erased ones cannot be opened and are
// left alone.
class SelectionHighlight {
  public:
    ~SelectionHighlight() {
        for (const AcArray<AcDbObjectId>* ids : m_selections)
            for (int i = 0; i < ids->length(); ++i) {
                const OpenedObject<AcDbEntity> entity((*ids)[i], AcDb::kForRead);
                if (entity.ok()) entity->unhighlight();
            }
    }
    void add(const AcArray<AcDbObjectId>& ids) { m_selections.push_back(&ids); }

  private:
    std::vector<const AcArray<AcDbObjectId>*> m_selections;
};

ClassNameFilter MeshAndSolidFilter() {
    ClassNameFilter filter;
    filter.Add(L"AcDbPolyFaceMesh");
    filter.Add(L"AcDbPolygonMesh");
    filter.Add(L"AcDb3dSolid");
    return filter;
}

int Select(const wchar_t* prompt, ClassNameFilter& filter, AcArray<AcDbObjectId>& ids) {
    CString text(prompt);
    if (SelectEntitiesOfClass(text, 1, &filter, &ids)) return 1;
    PrintFailure(L"Command cancelled");
    return 0;
}

bool WantsMeshResult(const AcDbObjectId& first) {
    if (ResultSetting == 1) return true;
    if (ResultSetting == 2) return GetEntityClassName(first) != L"AcDb3dSolid";
    return false;
}

// Appends the result with the first object's layer and colour; the drawing
// owns it afterwards. A refused result is deleted.
bool AppendResult(std::unique_ptr<AcDbEntity> result, const CString& layer, const AcCmColor& color) {
    const Acad::ErrorStatus status = AppendOrDelete(std::move(result), layer, color);
    if (status == Acad::eOk) return true;
    PrintFailure(ErrorStatusText(status));
    return false;
}

// Replaces the selected objects by the combined solid. Selections are erased
// in order, each object once: erasing an erased object again would bring it
// back.
int WriteResult(std::unique_ptr<AcDb3dSolid>& solid,
                const std::vector<const AcArray<AcDbObjectId>*>& selections) {
    const AcDbObjectId first = (*selections.front())[0];
    CString layer;
    AcCmColor color;
    GetEntityLayerAndColor(first, layer, color);

    if (!WantsMeshResult(first)) {
        if (!AppendResult(std::move(solid), layer, color)) return 0;
    } else {
        ON_Mesh mesh;
        if (!Solid3dToMesh(solid.get(), mesh, &FacetresSetting)) {
            PrintFailure(LastBooleanErrorText());
            return 0;
        }
        auto polyFaceMesh = std::make_unique<AcDbPolyFaceMesh>();
        if (!MeshToPolyFaceMesh(mesh, polyFaceMesh.get())) {
            const CString reason = LastConversionErrorText();
            // The host refuses a vertex or a face record past its 16-bit
            // limits with this one status.
            if (reason == L"Invalid Mesh Vertex Index") return WriteOversizedMesh(mesh);
            PrintFailure(reason);
            return 0;
        }
        if (!AppendResult(std::move(polyFaceMesh), layer, color)) return 0;
    }

    std::set<AcDbObjectId> erased;
    for (const AcArray<AcDbObjectId>* ids : selections)
        for (int i = 0; i < ids->length(); ++i)
            if (erased.insert((*ids)[i]).second) DeleteEntity((*ids)[i]);
    return 1;
}

int CombineCommand(const wchar_t* prompt, int (*combine)(const AcArray<AcDbObjectId>&, AcDb3dSolid*)) {
    LoadSettings();
    AcArray<AcDbObjectId> ids(0, 8);
    ClassNameFilter filter = MeshAndSolidFilter();
    SelectionHighlight highlight;
    highlight.add(ids);
    if (!Select(prompt, filter, ids)) return 0;
    if (ids.length() < 2) {
        PrintFailure(L"Please select more than one mesh or solid");
        return 0;
    }
    auto solid = std::make_unique<AcDb3dSolid>();
    if (!combine(ids, solid.get())) {
        PrintFailure(LastBooleanErrorText());
        return 0;
    }
    return WriteResult(solid, {&ids});
}

} // namespace

int UnionCommand() {
    return CombineCommand(L"\nSelects meshes and solids to union: ", UnionObjects);
}

int IntersectCommand() {
    return CombineCommand(L"\nSelects meshes and solids to intersect: ", IntersectObjects);
}

int SubtractCommand() {
    LoadSettings();
    AcArray<AcDbObjectId> from(0, 8);
    AcArray<AcDbObjectId> subtracted(0, 8);
    ClassNameFilter filter = MeshAndSolidFilter();
    SelectionHighlight highlight;
    highlight.add(from);
    highlight.add(subtracted);
    if (!Select(L"\nSelect meshes and solids to subtract from: ", filter, from)) return 0;
    if (!Select(L"\nSelect meshes and solids to subtract: ", filter, subtracted)) return 0;
    auto solid = std::make_unique<AcDb3dSolid>();
    if (!SubtractObjects(from, subtracted, solid.get())) {
        PrintFailure(LastBooleanErrorText());
        return 0;
    }
    return WriteResult(solid, {&from, &subtracted});
}
