// Meshes, polyface and polygon meshes, 3D solids and bodies of the drawing
// into host 3D solids, and their union, intersection and subtraction by the
// host's solid modeller.
#include <cstdlib>
#include <memory>

#include "QDLib.h"
#include "bridge_internal.h"
#include "convert.h"
#include "utilities.h"

using kvbridge::ClassNameOf;
using kvbridge::ReadEntities;

CString BooleanErrorText;

CString LastBooleanErrorText() {
    return BooleanErrorText;
}

void SetLastBooleanErrorText(const CString& text) {
    BooleanErrorText = text;
}

Acad::ErrorStatus kvbridge::ReadSatFile(const CString& name, AcDbVoidPtrArray& entities) {
    const Acad::ErrorStatus status = AcDbBody::acisIn(name, entities);
    _wunlink(name);
    return status;
}

CString kvbridge::TemporarySatName() {
    wchar_t* name = _wtempnam(_wgetenv(L"temp"), L"TVK");
    const CString path(name ? name : L"");
    free(name);
    return path;
}

namespace {

// A copy of a 3D solid or a body hands its body to the target; the source in
// the drawing is not touched.
int CopyBodyInto(const AcDbEntity* source, AcDb3dSolid* target) {
    std::unique_ptr<AcRxObject> copy(source->clone());
    if (const AcDb3dSolid* solid = AcDb3dSolid::cast(copy.get()))
        target->setBody(solid->body());
    else if (const AcDbBody* body = AcDbBody::cast(copy.get()))
        target->setBody(body->body());
    else {
        BooleanErrorText = L"Error processing solid";
        return 0;
    }
    return 1;
}

// Combines each further object into the target in array order; the
// operation code is the host's (0 unite, 1 intersect).
int CombineObjects(const AcArray<AcDbObjectId>& ids, AcDb3dSolid* target, AcDb::BoolOperType operation) {
    if (!ObjectToSolid(ids[0], target)) return 0;
    for (int i = 1; i < ids.length(); ++i) {
        const std::unique_ptr<AcDb3dSolid> operand = std::make_unique<AcDb3dSolid>();
        if (!ObjectToSolid(ids[i], operand.get())) return 0;
        const Acad::ErrorStatus status = target->booleanOper(operation, operand.get());
        if (status != Acad::eOk) {
            BooleanErrorText = ErrorStatusText(status);
            return 0;
        }
        if (operation == AcDb::kBoolIntersect && target->isNull()) {
            BooleanErrorText = L"Objects do not have a common intersection";
            return 0;
        }
    }
    return 1;
}

} // namespace

int MeshToSolid(const ON_Mesh& mesh, AcDb3dSolid* target) {
    const CString name = kvbridge::TemporarySatName();
    if (!QDACISMesh::MeshToSAT(mesh, name, 1)) {
        BooleanErrorText = QDACISMesh::GetError();
        return 0;
    }
    ReadEntities entities;
    const Acad::ErrorStatus status = kvbridge::ReadSatFile(name, entities.array());
    if (status != Acad::eOk) {
        BooleanErrorText = ErrorStatusText(status);
        return 0;
    }
    const AcDbEntity* first = entities.first();
    if (!first) {
        BooleanErrorText = L"Mesh does not describe a solid object";
        return 0;
    }
    const CString className = ClassNameOf(first);
    if (className == L"AcDb3dSolid")
        target->setBody(static_cast<const AcDb3dSolid*>(first)->body());
    else if (className == L"AcDbBody")
        target->setBody(static_cast<const AcDbBody*>(first)->body());
    else {
        BooleanErrorText = L"Mesh does not describe a solid object";
        return 0;
    }
    // The body read from faceted SAT is checked and tidied before any
    // Boolean sees it, so a bad mesh fails here with the host's reason.
    const Acad::ErrorStatus cleaned = target->cleanBody();
    if (cleaned != Acad::eOk) {
        BooleanErrorText = ErrorStatusText(cleaned);
        return 0;
    }
    return 1;
}

int PolyFaceMeshToSolid(AcDbPolyFaceMesh* polyFaceMesh, AcDb3dSolid* target) {
    ON_Mesh mesh;
    if (!PolyFaceMeshToMesh(polyFaceMesh, mesh)) {
        BooleanErrorText = LastConversionErrorText();
        return 0;
    }
    return MeshToSolid(mesh, target);
}

int PolygonMeshToSolid(AcDbPolygonMesh* polygonMesh, AcDb3dSolid* target) {
    ON_Mesh mesh;
    if (!PolygonMeshToMesh(polygonMesh, mesh)) {
        BooleanErrorText = LastConversionErrorText();
        return 0;
    }
    return MeshToSolid(mesh, target);
}

int ObjectToSolid(const AcDbObjectId& id, AcDb3dSolid* target) {
    const OpenedObject<AcDbEntity> entity(id, AcDb::kForRead);
    if (!entity.ok()) {
        BooleanErrorText = L"Unable to read object";
        return 0;
    }
    const CString className = ClassNameOf(entity.get());
    if (className == L"AcDbPolyFaceMesh" || className == L"AcDbPolygonMesh") {
        ON_Mesh mesh;
        if (!EntityToMesh(entity.get(), mesh)) {
            BooleanErrorText = LastConversionErrorText();
            return 0;
        }
        return MeshToSolid(mesh, target);
    }
    if (className == L"AcDb3dSolid" || className == L"AcDbBody") return CopyBodyInto(entity.get(), target);
    BooleanErrorText = L"Object is not a mesh or solid";
    return 0;
}

int UnionObjects(const AcArray<AcDbObjectId>& ids, AcDb3dSolid* target) {
    return CombineObjects(ids, target, AcDb::kBoolUnite);
}

int IntersectObjects(const AcArray<AcDbObjectId>& ids, AcDb3dSolid* target) {
    return CombineObjects(ids, target, AcDb::kBoolIntersect);
}

int SubtractObjects(const AcArray<AcDbObjectId>& from, const AcArray<AcDbObjectId>& subtracted,
                    AcDb3dSolid* target) {
    if (!UnionObjects(from, target)) return 0;
    const std::unique_ptr<AcDb3dSolid> operand = std::make_unique<AcDb3dSolid>();
    if (!UnionObjects(subtracted, operand.get())) return 0;
    const Acad::ErrorStatus status = target->booleanOper(AcDb::kBoolSubtract, operand.get());
    if (status != Acad::eOk) {
        BooleanErrorText = ErrorStatusText(status);
        return 0;
    }
    return 1;
}
