// The entity-to-geometry dispatcher: each class with a row gives its object,
// a class without one (or a subclass of a listed one) gives nothing, a 2D
// solid gives a triangle or a quad surface, and a 3D solid from a SAT file
// made by ezdxf gives the edges of its faces, region by region.
#include <memory>
#include <typeinfo>

#include "convert_fixture.h"
#include "dbbody.h"
#include "dbsol3d.h"
#include "utf8.h"
#include "utilities.h"

namespace {

using EntityGeometryTest = GeometryListTest;

TEST_F(EntityGeometryTest, EachRowGivesItsObject) {
    AcGePoint3dArray corners;
    for (const AcGePoint3d& p : {AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0), AcGePoint3d(1, 1, 0)})
        corners.append(p);
    AcGePoint3dArray grid;
    for (int i = 0; i < 4; ++i)
        grid.append(AcGePoint3d(i % 2, i / 2, 0));
    auto* polyface = new AcDbPolyFaceMesh;
    for (int i = 0; i < 3; ++i)
        AppendFaceVertex(polyface, corners[i]);
    AppendFaceRecord(polyface, 1, 2, 3, 0);
    struct Row {
        AcDbEntity* entity;
        const std::type_info& made;
    };
    const Row rows[] = {
        {new AcDbPoint(AcGePoint3d(1, 2, 3)), typeid(ON_Point)},
        {new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0)), typeid(ON_LineCurve)},
        {new AcDbCircle(AcGePoint3d(0, 0, 0), AcGeVector3d(0, 0, 1), 2), typeid(ON_ArcCurve)},
        {new AcDbArc(AcGePoint3d(0, 0, 0), AcGeVector3d(0, 0, 1), 2, 0, 1), typeid(ON_ArcCurve)},
        {new AcDb3dPolyline(AcDb::k3dSimplePoly, corners), typeid(ON_PolylineCurve)},
        {new AcDbFace(corners[0], corners[1], corners[2]), typeid(ON_Mesh)},
        {polyface, typeid(ON_Mesh)},
        {new AcDbPolygonMesh(AcDb::kSimpleMesh, 2, 2, grid), typeid(ON_Mesh)},
        {new AcDbSolid(corners[0], corners[1], corners[2]), typeid(ON_NurbsSurface)},
    };
    for (const Row& row : rows) {
        const AcDbObjectId id = append(row.entity);
        AcDbEntity* entity = nullptr;
        ASSERT_EQ(acdbOpenAcDbEntity(entity, id, AcDb::kForRead), Acad::eOk);
        const int before = geometry.Count();
        EXPECT_EQ(EntityToGeometry(entity, geometry, definitions), 1)
            << kvwin32::ToUtf8(entity->isA()->name());
        entity->close();
        ASSERT_EQ(geometry.Count(), before + 1);
        const ON_Geometry& made = *geometry[before];
        EXPECT_EQ(typeid(made), row.made) << kvwin32::ToUtf8(entity->isA()->name());
    }

    // No row: a 2D polyline, a subdivision mesh; nothing is appended.
    AcDb2dPolyline polyline(AcDb::k2dSimplePoly, corners);
    AcDbSubDMesh subd;
    for (AcDbEntity* entity : {static_cast<AcDbEntity*>(&polyline), static_cast<AcDbEntity*>(&subd)})
        EXPECT_EQ(EntityToGeometry(entity, geometry, definitions), 0);
    // A polyface mesh the reader rejects appends nothing.
    AcDbPolyFaceMesh empty;
    EXPECT_EQ(EntityToGeometry(&empty, geometry, definitions), 0);
    EXPECT_EQ(LastConversionErrorText(), CString(L"Invalid mesh"));
    EXPECT_EQ(geometry.Count(), static_cast<int>(std::size(rows)));
}

TEST_F(EntityGeometryTest, SolidCornersMakeATriangleOrAQuad) {
    AcDbSolid triangle(AcGePoint3d(0, 0, 0), AcGePoint3d(4, 0, 0), AcGePoint3d(0, 3, 0),
                       AcGePoint3d(0, 3, 1e-12));
    AcDbSolid quad(AcGePoint3d(0, 0, 0), AcGePoint3d(4, 0, 0), AcGePoint3d(0, 3, 0), AcGePoint3d(4, 3, 0));
    ON_NurbsSurface a, b;
    ASSERT_NE(Solid2dToSurface(&triangle, a), 0);
    ASSERT_NE(Solid2dToSurface(&quad, b), 0);
    // The quad's outline runs 0, 1, 3, 2: its far corners are at (4, 3) and (0, 3).
    const ON_BoundingBox box = b.BoundingBox();
    EXPECT_EQ(box.m_max, ON_3dPoint(4, 3, 0));
    EXPECT_EQ(a.BoundingBox().m_max, ON_3dPoint(4, 3, 0));
}

TEST_F(EntityGeometryTest, SolidGivesTheEdgesOfEachFace) {
    AcDbVoidPtrArray read;
    const std::wstring cube = kvwin32::FromUtf8(std::string(KV_SAMPLES_DIR) + "/sat/ezdxf_cube777.sat");
    ASSERT_EQ(AcDbBody::acisIn(cube.c_str(), read), Acad::eOk);
    ASSERT_EQ(read.length(), 1);
    std::unique_ptr<AcDbEntity> solid(static_cast<AcDbEntity*>(read[0]));
    ASSERT_EQ(solid->isA(), AcDb3dSolid::desc());
    ASSERT_EQ(EntityToGeometry(solid.get(), geometry, definitions), 1);
    EXPECT_EQ(geometry.Count(), 24); // six square faces, four edges each
    for (int i = 0; i < geometry.Count(); ++i) {
        const ON_Geometry& piece = *geometry[i];
        EXPECT_EQ(typeid(piece), typeid(ON_LineCurve));
    }

    // A body the host cannot explode gives 0 and nothing.
    AcDbBody body;
    EXPECT_EQ(EntityToGeometry(&body, geometry, definitions), 0);
    EXPECT_EQ(geometry.Count(), 24);
}

} // namespace
