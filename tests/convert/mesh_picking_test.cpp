// Mesh picking and selection through the host's pick and selection prompts:
// what is filtered out, the order of the meshes, and the failures that the
// conversion module reports with the utility module's text.
#include "convert_fixture.h"
#include "dbsol3d.h"
#include "utilities.h"

namespace {

class MeshPickingTest : public ConvertTest {
  protected:
    void SetUp() override {
        ConvertTest::SetUp();
        first = Triangles({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
        face = append(new AcDbFace(AcGePoint3d(0, 0, 5), AcGePoint3d(1, 0, 5), AcGePoint3d(1, 1, 5),
                                   AcGePoint3d(0, 1, 5)));
        solid2d = append(new AcDbSolid(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0), AcGePoint3d(0, 1, 0)));
        second = Triangles({{0, 0, 9}, {1, 0, 9}, {0, 1, 9}, {1, 1, 9}});
        auto* empty = new AcDbPolyFaceMesh;
        AppendFaceVertex(empty, AcGePoint3d(0, 0, 0));
        invalid = append(empty);
    }
    // A polyface of one fan of triangles over the points.
    AcDbObjectId Triangles(std::vector<AcGePoint3d> points) {
        auto* polyface = new AcDbPolyFaceMesh;
        for (const AcGePoint3d& p : points)
            AppendFaceVertex(polyface, p);
        for (int k = 2; k < static_cast<int>(points.size()); ++k)
            AppendFaceRecord(polyface, 1, k, k + 1, 0);
        return append(polyface);
    }
    std::wstring Handles(std::initializer_list<AcDbObjectId> ids) {
        std::wstring line;
        for (const AcDbObjectId& id : ids)
            line += handleText(id) + L" ";
        return line;
    }
    bool Shows(const std::wstring& text) { return console.shown.find(text) != std::wstring::npos; }

    AcDbObjectId first, face, solid2d, second, invalid;
};

TEST_F(MeshPickingTest, SelectionKeepsOrderAndFiltersTheRest) {
    console.answers = {Handles({second, solid2d, face, first}), L""};
    CString prompt = L"Select meshes: ";
    ON_ClassArray<ON_Mesh> meshes;
    meshes.Append(ON_Mesh()); // emptied once the selection succeeds
    AcArray<AcDbObjectId> ids(0, 8);
    ASSERT_EQ(SelectMeshes(prompt, 0, meshes, ids), 1);
    EXPECT_TRUE(Shows(L"1 object(s) were filtered out\n"));
    ASSERT_EQ(meshes.Count(), 3);
    EXPECT_EQ(meshes[0].FaceCount(), 2); // second: two triangles
    EXPECT_EQ(meshes[1].FaceCount(), 1); // the 3D face: one quad
    EXPECT_TRUE(meshes[1].m_F[0].IsQuad());
    EXPECT_EQ(meshes[2].FaceCount(), 1);
    EXPECT_EQ(ids.length(), 3);
}

TEST_F(MeshPickingTest, SelectionFailures) {
    CString prompt = L"Select meshes: ";
    ON_ClassArray<ON_Mesh> meshes;
    meshes.Append(ON_Mesh());
    console.answers = {Handles({invalid}), L""};
    AcArray<AcDbObjectId> ids(0, 8);
    EXPECT_EQ(SelectMeshes(prompt, 0, meshes, ids), 0);
    EXPECT_EQ(LastConversionErrorText(), CString(L"Meshes not selected"));
    EXPECT_EQ(meshes.Count(), 0);
    EXPECT_EQ(ids.length(), 1); // the ids still hold what was selected

    meshes.Append(ON_Mesh());
    console.answers = {Handles({solid2d}), L""};
    EXPECT_EQ(SelectMeshes(prompt, 0, meshes), 0);
    EXPECT_EQ(LastConversionErrorText(), CString(L"No valid objects selected"));
    EXPECT_EQ(meshes.Count(), 1); // untouched

    console.answers = {L"^C"};
    EXPECT_EQ(SelectMeshes(prompt, 0, meshes), 0);
    EXPECT_EQ(LastConversionErrorText(), CString(L"No entities selected"));
}

TEST_F(MeshPickingTest, PickAsksAgainUntilAMeshOrACancel) {
    CString prompt;
    ON_Mesh mesh;
    AcDbObjectId id;
    console.answers = {handleText(solid2d), L"", handleText(face)};
    ASSERT_EQ(PickMesh(prompt, 1, mesh, id), 1);
    EXPECT_EQ(id, face);
    EXPECT_EQ(mesh.FaceCount(), 1);
    EXPECT_TRUE(Shows(L"Select an object:"));
    EXPECT_TRUE(Shows(L"\nObject was filtered out\n"));
    EXPECT_TRUE(Shows(L"\nObject not selected\n"));

    console.answers = {L"^C"};
    EXPECT_EQ(PickMesh(prompt, 0, mesh), 0);
    EXPECT_EQ(LastConversionErrorText(), CString(L"Object selection cancelled"));
    EXPECT_EQ(mesh.FaceCount(), 1); // as it was

    console.answers = {handleText(invalid)};
    EXPECT_EQ(PickMesh(prompt, 0, mesh), 0);
    EXPECT_EQ(LastConversionErrorText(), CString(L"Invalid mesh"));
}

} // namespace
