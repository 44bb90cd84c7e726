// The solid bridge on an in-memory host: meshes and solids into solids,
// their combinations, solids back into meshes, and the failures on the way.
#include <cmath>

#include "boolean_fixture.h"

namespace {

class Bridge : public BooleanHost {
  protected:
    // The volume of a combination as the bridge leaves it, measured on the
    // mesh it writes back.
    double VolumeOf(AcDb3dSolid* solid) {
        ON_Mesh mesh;
        EXPECT_EQ(Solid3dToMesh(solid, mesh, nullptr), 1)
            << static_cast<const wchar_t*>(LastBooleanErrorText());
        return MeshVolume(mesh);
    }
    static AcArray<AcDbObjectId> Ids(std::initializer_list<AcDbObjectId> ids) {
        AcArray<AcDbObjectId> array;
        for (const AcDbObjectId& id : ids)
            array.append(id);
        return array;
    }
};

using Combine = int (*)(const AcArray<AcDbObjectId>&, AcDb3dSolid*);
int Subtract(const AcArray<AcDbObjectId>& ids, AcDb3dSolid* target) {
    AcArray<AcDbObjectId> from, subtracted;
    from.append(ids[0]);
    for (int i = 1; i < ids.length(); ++i)
        subtracted.append(ids[i]);
    return SubtractObjects(from, subtracted, target);
}

struct Operation {
    const char* name;
    Combine combine;
    int cgal;
};
const Operation Operations[] = {
    {"union", UnionObjects, 0}, {"intersection", IntersectObjects, 1}, {"difference", Subtract, 2}};

// A polyface box reaching below the origin (so the result is written from a
// shifted copy) and a solid box; both 2 x 2 x 2 overlapping in a unit cube.
TEST_F(Bridge, BoxesGiveExactVolumesAndLeaveNoTraces) {
    const double expected[] = {8.0 + 12.0 - 1.0, 1.0, 7.0};
    SetSysVar(L"FACETRES", 0.7);
    for (int k = 0; k < 3; ++k) {
        const AcDbObjectId a = AddPolyFace(BoxMesh(-1, 0, 0, 1, 2, 2));
        const AcDbObjectId b = AddSolid(BoxMesh(0, 1, 1, 3, 3, 3));
        const size_t entities = ModelSpace().size();
        AcDb3dSolid result;
        ASSERT_EQ(Operations[k].combine(Ids({a, b}), &result), 1) << Operations[k].name;
        ON_Mesh mesh;
        const double facetres = 3.0;
        ASSERT_EQ(Solid3dToMesh(&result, mesh, &facetres), 1);
        EXPECT_DOUBLE_EQ(MeshVolume(mesh), expected[k]) << Operations[k].name;
        const ON_BoundingBox box = mesh.BoundingBox();
        EXPECT_EQ(box.m_min.x, k == 0 || k == 2 ? -1.0 : 0.0) << "the mesh lies where the solid lies";
        double facetresAfter = 0.0;
        GetSysVar(L"FACETRES", facetresAfter);
        EXPECT_EQ(facetresAfter, 0.7);
        EXPECT_EQ(ModelSpace().size(), entities) << "the shifted copy is gone";
        EXPECT_TRUE(TempFiles().empty());
    }
}

TEST_F(Bridge, OverlappingSpheresMatchCgal) {
    const ON_Mesh a = SphereMesh(3000, 0, 0, 0, 10);
    const ON_Mesh b = SphereMesh(3000, 6, 3, 2, 8);
    for (const Operation& op : Operations) {
        const AcDbObjectId first = AddPolyFace(a);
        const AcDbObjectId second = AddSolid(b);
        AcDb3dSolid result;
        ASSERT_EQ(op.combine(Ids({first, second}), &result), 1) << op.name;
        const double reference = CgalBooleanVolume(a, b, op.cgal);
        EXPECT_NEAR(VolumeOf(&result) / reference, 1.0, 1e-6) << op.name;
    }
    EXPECT_TRUE(TempFiles().empty());
}

TEST_F(Bridge, SubtractionRemovingEverythingGivesNullSolid) {
    const AcDbObjectId inner = AddPolyFace(BoxMesh(1, 1, 1, 2, 2, 2));
    const AcDbObjectId outer = AddSolid(BoxMesh(0, 0, 0, 3, 3, 3));
    AcDb3dSolid result;
    EXPECT_EQ(SubtractObjects(Ids({inner}), Ids({outer}), &result), 1);
    EXPECT_TRUE(result.isNull());
}

TEST_F(Bridge, DisjointIntersectionStopsBeforeTheThirdObject) {
    const AcDbObjectId a = AddPolyFace(BoxMesh(0, 0, 0, 1, 1, 1));
    const AcDbObjectId b = AddPolyFace(BoxMesh(5, 5, 5, 6, 6, 6));
    const AcDbObjectId gone = AddPolyFace(BoxMesh(0, 0, 0, 1, 1, 1));
    DeleteEntity(gone); // opening it would fail with "Unable to read object"
    AcDb3dSolid result;
    EXPECT_EQ(IntersectObjects(Ids({a, b, gone}), &result), 0);
    EXPECT_EQ(LastBooleanErrorText(), L"Objects do not have a common intersection");
}

TEST_F(Bridge, SingleIdGivesThatObjectsSolid) {
    const AcDbObjectId a = AddSolid(BoxMesh(0, 0, 0, 2, 3, 4));
    for (Combine combine : {UnionObjects, IntersectObjects}) {
        AcDb3dSolid result;
        ASSERT_EQ(combine(Ids({a}), &result), 1);
        EXPECT_DOUBLE_EQ(VolumeOf(&result), 24.0);
    }
}

// Meshes that bound no solid fail with a reason, as meshes and in the drawing.
TEST_F(Bridge, MeshesThatBoundNoSolidFail) {
    ON_Mesh open = BoxMesh(0, 0, 0, 1, 1, 1);
    open.m_F.SetCount(open.FaceCount() - 1);
    ON_Mesh crossing = BoxMesh(0, 0, 0, 2, 2, 2);
    const ON_Mesh second = BoxMesh(1, 1, 1, 3, 3, 3);
    const int offset = crossing.VertexCount();
    for (int i = 0; i < second.VertexCount(); ++i)
        crossing.SetVertex(offset + i, second.m_V[i]);
    for (int j = 0; j < second.FaceCount(); ++j) {
        const ON_MeshFace& f = second.m_F[j];
        crossing.SetQuad(crossing.FaceCount(), offset + f.vi[0], offset + f.vi[1], offset + f.vi[2],
                         offset + f.vi[3]);
    }
    ON_Mesh triangle;
    triangle.SetVertex(0, ON_3fPoint(0, 0, 0));
    triangle.SetVertex(1, ON_3fPoint(1, 0, 0));
    triangle.SetVertex(2, ON_3fPoint(0, 1, 0));
    triangle.SetTriangle(0, 0, 1, 2);
    const ON_Mesh* bad[] = {&open, &crossing, &triangle};
    const char* names[] = {"open", "self-intersecting", "one triangle"};
    for (int k = 0; k < 3; ++k) {
        SetLastBooleanErrorText(L"");
        AcDb3dSolid solid;
        EXPECT_EQ(MeshToSolid(*bad[k], &solid), 0) << names[k];
        EXPECT_FALSE(LastBooleanErrorText().IsEmpty()) << names[k];

        SetLastBooleanErrorText(L"");
        const AcDbObjectId id = AddPolyFace(*bad[k]);
        const AcDbObjectId box = AddPolyFace(BoxMesh(0, 0, 0, 1, 1, 1));
        AcDb3dSolid result;
        EXPECT_EQ(UnionObjects(Ids({box, id}), &result), 0) << names[k];
        EXPECT_FALSE(LastBooleanErrorText().IsEmpty()) << names[k];
        EXPECT_TRUE(TempFiles().empty()) << names[k];
    }
}

TEST_F(Bridge, FacetresIsBackAfterAFailedWrite) {
    AcDb3dSolid solid;
    ASSERT_EQ(MeshToSolid(BoxMesh(0, 0, 0, 1, 1, 1), &solid), 1);
    SetSysVar(L"FACETRES", 0.7);
    const std::wstring temp = kvhost::TempFolder();
    setenv("TEMP", (kvwin32::ToUtf8(temp) + "/missing").c_str(), 1);
    ON_Mesh mesh;
    const double facetres = 4.0;
    EXPECT_EQ(Solid3dToMesh(&solid, mesh, &facetres), 0);
    setenv("TEMP", kvwin32::ToUtf8(temp).c_str(), 1);
    EXPECT_EQ(LastBooleanErrorText(), L"Unable to write temporary file");
    double after = 0.0;
    GetSysVar(L"FACETRES", after);
    EXPECT_EQ(after, 0.7);
}

TEST_F(Bridge, ClassesOutsideTheBridgeAreRefused) {
    auto face = std::make_unique<AcDbFace>(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0), AcGePoint3d(0, 1, 0));
    const AcDbObjectId faceId = AddEntity(std::move(face), L"0", 256);
    auto solid2d =
        std::make_unique<AcDbSolid>(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0), AcGePoint3d(0, 1, 0));
    const AcDbObjectId solid2dId = AddEntity(std::move(solid2d), L"0", 256);
    const AcDbObjectId erased = AddPolyFace(BoxMesh(0, 0, 0, 1, 1, 1));
    DeleteEntity(erased);

    AcDb3dSolid target;
    EXPECT_EQ(ObjectToSolid(faceId, &target), 0);
    EXPECT_EQ(LastBooleanErrorText(), L"Object is not a mesh or solid");
    EXPECT_EQ(ObjectToSolid(erased, &target), 0);
    EXPECT_EQ(LastBooleanErrorText(), L"Unable to read object");

    AcDbEntity* entity = nullptr;
    ASSERT_EQ(acdbOpenAcDbEntity(entity, solid2dId, AcDb::kForRead), Acad::eOk);
    ON_Mesh mesh;
    EXPECT_EQ(ObjectToMesh(entity, mesh, nullptr), 0);
    entity->close();
    EXPECT_EQ(LastBooleanErrorText(),
              L"Entity is not a 3D Face, PolyFace Mesh, Polygon Mesh, Body or 3D Solid");

    AcArray<AcDb3dSolid*> solids;
    EXPECT_EQ(ObjectsToSolids(Ids({solid2dId, erased}), solids), 0);
    EXPECT_EQ(LastBooleanErrorText(), L"Unable to solidify objects");
    ON_ClassArray<ON_Mesh> meshes;
    EXPECT_EQ(ObjectsToMeshes(Ids({solid2dId, erased}), meshes, nullptr), 1);
    EXPECT_EQ(meshes.Count(), 0);

    // A success keeps the text of the last failure.
    const CString last = LastBooleanErrorText();
    EXPECT_EQ(ObjectToSolid(AddPolyFace(BoxMesh(0, 0, 0, 1, 1, 1)), &target), 1);
    EXPECT_EQ(LastBooleanErrorText(), last);
}

TEST_F(Bridge, ObjectsToSolidsAndMeshesKeepTheConvertibleOnesInOrder) {
    CreateLayer(L"RED", 0x0000FF, 0, 0, 0);
    const AcDbObjectId a = AddSolid(BoxMesh(0, 0, 0, 1, 1, 1), L"RED", 256);
    const AcDbObjectId line =
        AddEntity(std::make_unique<AcDbLine>(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 1, 1)), L"0", 256);
    const AcDbObjectId b = AddPolyFace(BoxMesh(0, 0, 0, 2, 2, 2));

    AcArray<AcDb3dSolid*> solids;
    ASSERT_EQ(ObjectsToSolids(Ids({a, line, b}), solids), 1);
    ASSERT_EQ(solids.length(), 2);
    EXPECT_DOUBLE_EQ(VolumeOf(solids[0]), 1.0);
    EXPECT_DOUBLE_EQ(VolumeOf(solids[1]), 8.0);
    for (int i = 0; i < solids.length(); ++i)
        delete solids[i];

    ON_ClassArray<ON_Mesh> meshes;
    ASSERT_EQ(ObjectsToMeshes(Ids({a, line, b}), meshes, nullptr), 1);
    ASSERT_EQ(meshes.Count(), 2);
    ASSERT_EQ(meshes[0].m_C.Count(), 1);
    EXPECT_EQ(meshes[0].m_C[0].Red(), 255);
    EXPECT_EQ(meshes[0].m_C[0].Green(), 0);
    EXPECT_EQ(meshes[0].m_C[0].Blue(), 0);
    EXPECT_DOUBLE_EQ(MeshVolume(meshes[1]), 8.0);
}

TEST_F(Bridge, MeshesBecomeAcisEntities) {
    AcDbVoidPtrArray entities;
    ASSERT_EQ(MeshToAcisEntities(BoxMesh(0, 0, 0, 1, 2, 3), entities, 1), 1);
    ASSERT_EQ(entities.length(), 1);
    AcDbEntity* entity = static_cast<AcDbEntity*>(entities[0]);
    EXPECT_STREQ(entity->isA()->name(), L"AcDb3dSolid");
    EXPECT_DOUBLE_EQ(VolumeOf(static_cast<AcDb3dSolid*>(entity)), 6.0);
    delete entity;
    EXPECT_TRUE(TempFiles().empty());
}

} // namespace
