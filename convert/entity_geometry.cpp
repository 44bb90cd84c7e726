// The entity-to-geometry dispatcher: one drawing entity read into new
// openNURBS objects, chosen by the entity's exact class name; entities the
// host explodes go through the dispatcher piece by piece.
#include <memory>

#include "TVKGeo.h"
#include "convert_internal.h"
#include "dbbody.h"
#include "dbregion.h"
#include "dbsol3d.h"
#include "utilities.h"

namespace {

// A row that makes one object: read into a new one, kept only when read.
template <class Geometry, class Entity>
int ReadOne(AcDbEntity* entity, ON_SimpleArray<ON_Geometry*>& geometry, int (*read)(Entity*, Geometry&)) {
    auto object = std::make_unique<Geometry>();
    if (!read(static_cast<Entity*>(entity), *object)) return 0;
    geometry.Append(object.release());
    return 1;
}

// The host's explode of the entity, each piece read in turn and deleted.
int ExplodeToGeometry(const AcDbEntity* entity, ON_SimpleArray<ON_Geometry*>& geometry) {
    AcDbVoidPtrArray pieces(0, 8);
    if (entity->explode(pieces) != Acad::eOk) {
        for (int i = 0; i < pieces.length(); ++i)
            delete static_cast<AcDbEntity*>(pieces[i]);
        return 0;
    }
    // Pieces hold no block reference that could find a definition.
    ON_ClassArray<ON_InstanceDefinition> definitions;
    for (int i = 0; i < pieces.length(); ++i) {
        std::unique_ptr<AcDbEntity> piece(static_cast<AcDbEntity*>(pieces[i]));
        if (piece) EntityToGeometry(piece.get(), geometry, definitions);
    }
    return 1;
}

// A row that makes line curves: read into a list of its own, each line
// appended as a new curve only when the whole read succeeded.
template <class Entity>
int ReadLines(AcDbEntity* entity, ON_SimpleArray<ON_Geometry*>& geometry,
              int (*read)(Entity*, ON_ClassArray<ON_LineCurve>&)) {
    ON_ClassArray<ON_LineCurve> lines;
    if (!read(static_cast<Entity*>(entity), lines)) return 0;
    for (int i = 0; i < lines.Count(); ++i)
        geometry.Append(new ON_LineCurve(lines[i]));
    return 1;
}

// The host's explode, each line piece a line curve of the list.
int ExplodeToLines(const AcDbEntity* entity, ON_ClassArray<ON_LineCurve>& lines) {
    AcDbVoidPtrArray pieces(0, 8);
    const bool exploded = entity->explode(pieces) == Acad::eOk;
    for (int i = 0; i < pieces.length(); ++i) {
        std::unique_ptr<AcDbEntity> piece(static_cast<AcDbEntity*>(pieces[i]));
        if (!piece || !exploded) continue;
        if (CString(piece->isA()->name()) == L"AcDbLine") {
            const auto* line = static_cast<const AcDbLine*>(piece.get());
            lines.Append(ON_LineCurve(ON_Line(ToOnPoint(line->startPoint()), ToOnPoint(line->endPoint()))));
        }
        piece->close();
    }
    return exploded ? 1 : 0;
}

} // namespace

int EntityToGeometry(AcDbEntity* entity, ON_SimpleArray<ON_Geometry*>& geometry,
                     ON_ClassArray<ON_InstanceDefinition>& definitions) {
    const CString name = entity->isA()->name();
    if (name == L"AcDbPoint") return ReadOne<ON_Point, AcDbPoint>(entity, geometry, PointEntityToPoint);
    if (name == L"AcDbLine") return ReadOne<ON_LineCurve, AcDbLine>(entity, geometry, LineToCurve);
    if (name == L"AcDbRay") return ReadOne<ON_LineCurve, AcDbRay>(entity, geometry, RayToCurve);
    if (name == L"AcDbXline") return ReadOne<ON_LineCurve, AcDbXline>(entity, geometry, XlineToCurve);
    if (name == L"AcDbMline") return ReadLines<AcDbMline>(entity, geometry, MlineToLineCurves);
    if (name == L"AcDbCircle") return ReadOne<ON_ArcCurve, AcDbCircle>(entity, geometry, CircleToCurve);
    if (name == L"AcDbArc") return ReadOne<ON_ArcCurve, AcDbArc>(entity, geometry, ArcToCurve);
    if (name == L"AcDbEllipse") return ReadOne<ON_NurbsCurve, AcDbEllipse>(entity, geometry, EllipseToCurve);
    if (name == L"AcDbPolyline")
        return ReadOne<ON_PolylineCurve, AcDbPolyline>(entity, geometry, LwPolylineToCurve);
    if (name == L"AcDb3dPolyline")
        return ReadOne<ON_PolylineCurve, AcDb3dPolyline>(entity, geometry, Polyline3dToCurve);
    if (name == L"AcDbSpline") return ReadOne<ON_NurbsCurve, AcDbSpline>(entity, geometry, SplineToCurve);
    if (name == L"AcDbFace") return ReadOne<ON_Mesh, AcDbFace>(entity, geometry, FaceToMesh);
    if (name == L"AcDbPolyFaceMesh")
        return ReadOne<ON_Mesh, AcDbPolyFaceMesh>(entity, geometry, PolyFaceMeshToMesh);
    if (name == L"AcDbPolygonMesh")
        return ReadOne<ON_Mesh, AcDbPolygonMesh>(entity, geometry, PolygonMeshToMesh);
    if (name == L"AcDbSolid") return ReadOne<ON_NurbsSurface, AcDbSolid>(entity, geometry, Solid2dToSurface);
    if (name == L"AcDbHatch") return ReadLines<AcDbHatch>(entity, geometry, HatchToLineCurves);
    if (name == L"AcDb3dSolid") return Solid3dToGeometry(static_cast<AcDb3dSolid*>(entity), geometry);
    if (name == L"AcDbBody") return BodyToGeometry(static_cast<AcDbBody*>(entity), geometry);
    if (name == L"AcDbRegion") return RegionToGeometry(static_cast<AcDbRegion*>(entity), geometry);
    if (name == L"AcDbBlockReference") {
        auto instance = std::make_unique<ON_InstanceRef>();
        if (!BlockReferenceToInstanceRef(static_cast<AcDbBlockReference*>(entity), *instance, definitions))
            return 0;
        geometry.Append(instance.release());
        return 1;
    }
    // Text is carried as an empty text entity: nothing of it is read.
    if (name == L"AcDbText") {
        geometry.Append(new ON_TextEntity2);
        return 1;
    }
    return 0;
}

int Solid3dToGeometry(AcDb3dSolid* solid, ON_SimpleArray<ON_Geometry*>& geometry) {
    return ExplodeToGeometry(solid, geometry);
}

int BodyToGeometry(AcDbBody* body, ON_SimpleArray<ON_Geometry*>& geometry) {
    return ExplodeToGeometry(body, geometry);
}

int RegionToGeometry(AcDbRegion* region, ON_SimpleArray<ON_Geometry*>& geometry) {
    return ExplodeToGeometry(region, geometry);
}

int Solid2dToSurface(AcDbSolid* solid, ON_NurbsSurface& surface) {
    AcGePoint3d p[4];
    for (Adesk::UInt16 k = 0; k < 4; ++k)
        solid->getPointAt(k, p[k]);
    if (p[2].isEqualTo(p[3], AcGeContext::gTol))
        return TVKNurbsSurface::CreateTriangle(surface, ToOnPoint(p[0]), ToOnPoint(p[1]), ToOnPoint(p[2]));
    // A 2D solid keeps its third and fourth corners crosswise.
    return TVKNurbsSurface::CreateQuad(surface, ToOnPoint(p[0]), ToOnPoint(p[1]), ToOnPoint(p[3]),
                                       ToOnPoint(p[2]));
}

int BlockReferenceToInstanceRef(AcDbBlockReference* reference, ON_InstanceRef& instance,
                                const ON_ClassArray<ON_InstanceDefinition>& definitions) {
    CString block;
    if (GetBlockName(reference->blockTableRecord(), block) != Acad::eOk) return 0;
    const AcGeMatrix3d transform = reference->blockTransform();
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            instance.m_xform.m_xform[i][j] = transform(i, j);
    for (int k = 0; k < definitions.Count(); ++k) {
        if (block == definitions[k].Name()) {
            instance.m_instance_definition_uuid = definitions[k].m_uuid;
            return 1;
        }
    }
    return 0;
}

int MlineToLineCurves(AcDbMline* mline, ON_ClassArray<ON_LineCurve>& lines) {
    if (ExplodeToLines(mline, lines)) return 1;
    SetLastConversionErrorText(L"Unable to explode MLINE object");
    return 0;
}

int HatchToLineCurves(AcDbHatch* hatch, ON_ClassArray<ON_LineCurve>& lines) {
    return ExplodeToLines(hatch, lines);
}
