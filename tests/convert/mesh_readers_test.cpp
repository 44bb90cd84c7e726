/*
 * Tests for reading drawing entities into an ON_Mesh with EntityToMesh and PolygonMeshToMesh. 3D
 * faces, 2D solids, polyface meshes and polygon meshes become faces whose float corners are
 * compared through the fixture's CornersOf and FacesOf. Other classes and damaged meshes are
 * refused with an error text, and the caller's mesh is left untouched. InvalidMeshTest builds the
 * damaged cases, some by editing sub-objects after the entity is already in the drawing. The
 * parameterised sample test reads every mesh entity of some DXF drawings, writes their faces to a
 * temporary text file and has a Python script compare them with what ezdxf reads.
 */
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "convert_fixture.h"
#include "dbsol3d.h"
#include "utilities.h"

namespace {

using Points = std::vector<ON_3fPoint>;

// The same four corners in double and float form. D and d lie at z = 1, so a quad through all four
// is not planar.
const AcGePoint3d A(0, 0, 0), B(4, 0, 0), C(4, 3, 0), D(0, 3, 1);
const ON_3fPoint a(0, 0, 0), b(4, 0, 0), c(4, 3, 0), d(0, 3, 1);

// A 3D face keeps its corners in turn; a 2D solid in zigzag order, so its
// quad runs 0, 1, 3, 2. Only corners 2 and 3 decide a triangle.
TEST_F(ConvertTest, FacesAndSolidsReadAsOneFace) {
    // firstTwoEqual shows that equal corners 0 and 1 still give four corners; only corners 2 and 3
    // being equal makes a triangle.
    AcDbFace quadFace(A, B, C, D), triangleFace(A, B, C, C), firstTwoEqual(A, A, C, D);
    AcDbSolid quadSolid(A, B, C, D), triangleSolid(A, B, C, C);
    const std::pair<AcDbEntity*, Points> cases[] = {{&quadFace, {a, b, c, d}},
                                                    {&triangleFace, {a, b, c}},
                                                    {&firstTwoEqual, {a, a, c, d}},
                                                    {&quadSolid, {a, b, d, c}},
                                                    {&triangleSolid, {a, b, c}}};
    for (const auto& [entity, corners] : cases) {
        // The mesh already holds two faces, so a count of one afterwards proves the read replaced
        // them.
        ON_Mesh mesh = MakeMesh({a, b, c}, {{0, 1, 2, 2}, {2, 1, 0, 0}});
        // These entities live on the stack and are never added to a drawing, yet they still
        // convert.
        ASSERT_EQ(EntityToMesh(entity, mesh), 1) << entity->isA()->name();
        ASSERT_EQ(mesh.FaceCount(), 1) << "the caller's mesh is replaced, not appended to";
        EXPECT_EQ(CornersOf(mesh, 0), corners) << entity->isA()->name();
    }
    // A run of successful reads leaves the error text empty.
    EXPECT_EQ(LastConversionErrorText(), CString(L""));
}

TEST_F(ConvertTest, OtherClassesAreNotRead) {
    AcDb3dSolid solid;
    AcDbLine line(A, B);
    for (AcDbEntity* entity : {static_cast<AcDbEntity*>(&solid), static_cast<AcDbEntity*>(&line)}) {
        ON_Mesh mesh = MakeMesh({a, b, c}, {{0, 1, 2, 2}});
        EXPECT_EQ(EntityToMesh(entity, mesh), 0);
        EXPECT_EQ(LastConversionErrorText(),
                  CString(L"Entity is not a 3D Face, 2D Solid, PolyFace Mesh or Polygon Mesh"));
        // A refused entity leaves the single pre-filled face in place.
        EXPECT_EQ(mesh.FaceCount(), 1);
    }
}

// Signs only mark invisible edges; a fourth number 0 makes a triangle.
TEST_F(ConvertTest, FaceRecordSignsAndTriangles) {
    auto* polyface = new AcDbPolyFaceMesh;
    for (const AcGePoint3d& p : {A, B, C, D})
        ASSERT_EQ(AppendFaceVertex(polyface, p), Acad::eOk);
    // Records are 1-based. 1, -2, 3, 0 reads as the triangle 0, 1, 2, 2 with the third index
    // repeated; -1, 2, -3, -4 reads as 0, 1, 2, 3; 4, 3, 2, 0 reads as 3, 2, 1, 1.
    ASSERT_EQ(AppendFaceRecord(polyface, 1, -2, 3, 0), Acad::eOk);
    ASSERT_EQ(AppendFaceRecord(polyface, -1, 2, -3, -4), Acad::eOk);
    ASSERT_EQ(AppendFaceRecord(polyface, 4, 3, 2, 0), Acad::eOk);
    const AcDbObjectId id = append(polyface);

    AcDbEntity* entity = nullptr;
    ASSERT_EQ(acdbOpenAcDbEntity(entity, id, AcDb::kForRead), Acad::eOk);
    ON_Mesh mesh;
    EXPECT_EQ(EntityToMesh(entity, mesh), 1);
    entity->close();
    EXPECT_EQ(FacesOf(mesh), (std::vector<Corners>{{0, 1, 2, 2}, {0, 1, 2, 3}, {3, 2, 1, 1}}));
    EXPECT_EQ(mesh.VertexCount(), 4);
    // The fourth vertex keeps its position (0, 3, 1) through the read.
    EXPECT_EQ(mesh.m_V[3], d);
}

class InvalidMeshTest : public ConvertTest {
  protected:
    // Three vertices, plus optionally one triangle record over all of them.
    AcDbObjectId PolyFaceWithout(bool withRecord) {
        auto* polyface = new AcDbPolyFaceMesh;
        for (const AcGePoint3d& p : {A, B, C})
            AppendFaceVertex(polyface, p);
        if (withRecord) AppendFaceRecord(polyface, 1, 2, 3, 0);
        return append(polyface);
    }
    // The host refuses a record naming a missing vertex, so the record is
    // changed once it is in the drawing, as a damaged file would have it.
    AcDbObjectId PolyFacePointingPastItsVertices() {
        const AcDbObjectId id = PolyFaceWithout(true);
        AcDbPolyFaceMesh* polyface = nullptr;
        // Only sub-objects that open as face records are edited; vertices fail that open and are
        // skipped. Corner 1 is set to 9 although just three vertices exist.
        acdbOpenObject(polyface, id, AcDb::kForRead);
        std::unique_ptr<AcDbObjectIterator> it(polyface->vertexIterator());
        for (; !it->done(); it->step()) {
            AcDbFaceRecord* record = nullptr;
            if (acdbOpenObject(record, it->objectId(), AcDb::kForWrite) != Acad::eOk) continue;
            EXPECT_EQ(record->setVertexAt(1, 9), Acad::eOk);
            record->close();
        }
        polyface->close();
        return id;
    }
    // One good record and one naming a missing vertex: the clean-up would
    // drop the bad face and leave a mesh with a hole.
    AcDbObjectId PolyFaceWithOneRecordPastItsVertices() {
        auto* polyface = new AcDbPolyFaceMesh;
        for (const AcGePoint3d& p : {A, B, C, D})
            AppendFaceVertex(polyface, p);
        AppendFaceRecord(polyface, 1, 2, 3, 0);
        AppendFaceRecord(polyface, 1, 3, 4, 0);
        const AcDbObjectId id = append(polyface);
        acdbOpenObject(polyface, id, AcDb::kForRead);
        AcDbObjectIdArray ids;
        polyface->subObjectIds(ids);
        AcDbFaceRecord* record = nullptr;
        // Sub-object ids list the four vertices first, then the two records, so ids[5] is the
        // second record. Its corner 2 becomes -9: the sign only marks an invisible edge, and 9 is
        // past the four vertices.
        EXPECT_EQ(acdbOpenObject(record, ids[5], AcDb::kForWrite), Acad::eOk);
        EXPECT_EQ(record->setVertexAt(2, -9), Acad::eOk);
        record->close();
        polyface->close();
        return id;
    }
    // With its last vertex gone, the first face record would be taken for a
    // vertex and the second read alone, as if the mesh had one face.
    AcDbObjectId PolyFaceWithAnErasedVertex() {
        auto* polyface = new AcDbPolyFaceMesh;
        for (const AcGePoint3d& p : {A, B, C, D})
            AppendFaceVertex(polyface, p);
        AppendFaceRecord(polyface, 1, 2, 3, 0);
        AppendFaceRecord(polyface, 3, 2, 1, 0);
        const AcDbObjectId id = append(polyface);
        acdbOpenObject(polyface, id, AcDb::kForRead);
        AcDbObjectIdArray ids;
        polyface->subObjectIds(ids);
        AcDbObject* vertex = nullptr;
        // ids[3] is the fourth vertex, D; it is erased while both face records remain.
        EXPECT_EQ(acdbOpenAcDbObject(vertex, ids[3], AcDb::kForWrite), Acad::eOk);
        EXPECT_EQ(vertex->erase(), Acad::eOk);
        vertex->close();
        polyface->close();
        return id;
    }
    // Vertex k lies at (k, k*k, 0), so no two vertices coincide. vertexCount may differ from m *
    // n; for example, a 3 x 4 grid needs 12.
    AcDbObjectId Grid(int m, int n, int vertexCount) {
        AcGePoint3dArray points;
        for (int k = 0; k < vertexCount; ++k)
            points.append(AcGePoint3d(k, k * k, 0));
        return append(new AcDbPolygonMesh(AcDb::kSimpleMesh, static_cast<Adesk::Int16>(m),
                                          static_cast<Adesk::Int16>(n), points));
    }
};

TEST_F(InvalidMeshTest, LeavesTheCallersMeshAsItWas) {
    const std::pair<const char*, AcDbObjectId> cases[] = {
        {"polyface without face records", PolyFaceWithout(false)},
        {"face record past the vertices", PolyFacePointingPastItsVertices()},
        {"polyface with an erased vertex", PolyFaceWithAnErasedVertex()},
        {"one face record of two past the vertices", PolyFaceWithOneRecordPastItsVertices()},
        {"3 x 4 grid of 11 vertices", Grid(3, 4, 11)},
        {"1 x 4 grid: no cell", Grid(1, 4, 4)},
        {"grid of no size", Grid(0, 0, 4)},
    };
    for (const auto& [name, id] : cases) {
        // Clearing the error text first means each case must set "Invalid mesh" on its own.
        SetLastConversionErrorText(L"");
        // A mesh with four vertices and one quad lets each case show it was not changed.
        ON_Mesh mesh = MakeMesh({a, b, c, d}, {{0, 1, 2, 3}});
        AcDbEntity* entity = nullptr;
        ASSERT_EQ(acdbOpenAcDbEntity(entity, id, AcDb::kForRead), Acad::eOk);
        EXPECT_EQ(EntityToMesh(entity, mesh), 0) << name;
        entity->close();
        EXPECT_EQ(LastConversionErrorText(), CString(L"Invalid mesh")) << name;
        EXPECT_EQ(mesh.VertexCount(), 4) << name;
        EXPECT_EQ(FacesOf(mesh), (std::vector<Corners>{{0, 1, 2, 3}})) << name;
    }
}

// The grid of 3 x 4 vertices P[k] = (k mod 4, k div 4): cells row by row,
// each seam cell after the inner cells of its row, the corner cell last.
TEST_F(ConvertTest, PolygonMeshGridsReadAsQuads) {
    using Quads = std::vector<Corners>;
    // Open 3 x 4 grid: 2 rows of cells times 3 columns gives 6 quads, each running k, k+1, k+5,
    // k+4.
    const Quads open = {{0, 1, 5, 4}, {1, 2, 6, 5},  {2, 3, 7, 6},
                        {4, 5, 9, 8}, {5, 6, 10, 9}, {6, 7, 11, 10}};
    // Closed in N, each row gains the seam cell that wraps column 3 back to column 0, e.g. 3, 0,
    // 4, 7.
    const Quads closedN = {{0, 1, 5, 4}, {1, 2, 6, 5},  {2, 3, 7, 6},   {3, 0, 4, 7},
                           {4, 5, 9, 8}, {5, 6, 10, 9}, {6, 7, 11, 10}, {7, 4, 8, 11}};
    // Closed in M, a third row of cells wraps row 2 back to row 0, e.g. 8, 9, 1, 0.
    const Quads closedM = {{0, 1, 5, 4},   {1, 2, 6, 5}, {2, 3, 7, 6},  {4, 5, 9, 8},  {5, 6, 10, 9},
                           {6, 7, 11, 10}, {8, 9, 1, 0}, {9, 10, 2, 1}, {10, 11, 3, 2}};
    // Closed both ways gives 4 x 3 = 12 cells, with the corner cell 11, 8, 0, 3 last.
    const Quads closedBoth = {{0, 1, 5, 4}, {1, 2, 6, 5},  {2, 3, 7, 6},   {3, 0, 4, 7},
                              {4, 5, 9, 8}, {5, 6, 10, 9}, {6, 7, 11, 10}, {7, 4, 8, 11},
                              {8, 9, 1, 0}, {9, 10, 2, 1}, {10, 11, 3, 2}, {11, 8, 0, 3}};
    const struct {
        bool mClosed, nClosed;
        const Quads& quads;
    } cases[] = {
        {false, false, open}, {false, true, closedN}, {true, false, closedM}, {true, true, closedBoth}};

    AcGePoint3dArray points;
    for (int k = 0; k < 12; ++k)
        points.append(AcGePoint3d(k % 4, k / 4, 0));
    for (const auto& grid : cases) {
        const AcDbObjectId id =
            append(new AcDbPolygonMesh(AcDb::kSimpleMesh, 3, 4, points, grid.mClosed, grid.nClosed));
        AcDbPolygonMesh* polygonMesh = nullptr;
        ASSERT_EQ(acdbOpenObject(polygonMesh, id, AcDb::kForRead), Acad::eOk);
        ON_Mesh mesh;
        EXPECT_EQ(PolygonMeshToMesh(polygonMesh, mesh), 1);
        polygonMesh->close();
        // ASSERT rather than EXPECT, because the loop below indexes grid.quads by face number.
        ASSERT_EQ(mesh.FaceCount(), static_cast<int>(grid.quads.size()));
        for (int j = 0; j < mesh.FaceCount(); ++j) {
            Points expected;
            for (int k : grid.quads[j])
                expected.push_back(ON_3fPoint(k % 4, k / 4, 0));
            EXPECT_EQ(CornersOf(mesh, j), expected)
                << "M closed " << grid.mClosed << ", N closed " << grid.nClosed << ", cell " << j;
        }
    }
}

} // namespace

// Drawings made by other programs: every 3D face, polyface mesh and polygon
// mesh of model space reads into the faces that ezdxf finds in the file.
class SampleMeshTest : public ConvertTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(SampleMeshTest, ReadsTheFacesEzdxfFinds) {
    // KV_SAMPLES_DIR is a build-time macro naming the sample folder.
    const std::string source = std::string(KV_SAMPLES_DIR) + "/dxf/" + GetParam();
    std::wstring error;
    // The path widens byte by byte, which holds only for ASCII paths.
    ASSERT_TRUE(kvdrawing::OpenDrawing(std::wstring(source.begin(), source.end()), error)) << source;

    // mkdtemp replaces the six X characters in place and creates the folder.
    char folder[] = "/tmp/kvconvertXXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string readPath = std::string(folder) + "/read.txt";
    {
        std::ofstream out(readPath);
        // Nine significant digits are enough to tell any two floats apart.
        out.precision(9);
        int meshes = 0;
        for (const AcDbObjectId& id : ModelSpace()) {
            AcDbEntity* entity = nullptr;
            ASSERT_EQ(acdbOpenAcDbEntity(entity, id, AcDb::kForRead), Acad::eOk);
            const CString kind = entity->isA()->name();
            ON_Mesh mesh;
            // Every entity is converted before the class filter, but only the three mesh classes
            // are checked and written.
            const int read = EntityToMesh(entity, mesh);
            entity->close();
            if (kind != L"AcDbFace" && kind != L"AcDbPolyFaceMesh" && kind != L"AcDbPolygonMesh") continue;
            EXPECT_EQ(read, 1) << static_cast<const wchar_t*>(kind) << " "
                               << static_cast<const wchar_t*>(LastConversionErrorText());
            ++meshes;
            // File format: an "e" line with the class name and face count, then one "f" line per
            // face with the x, y, z of each of its four corners.
            out << "e " << std::string(kind.GetString(), kind.GetString() + kind.GetLength()) << " "
                << mesh.FaceCount() << "\n";
            for (int j = 0; j < mesh.FaceCount(); ++j) {
                out << "f";
                for (const ON_3fPoint& p : CornersOf(mesh, j))
                    out << " " << p.x << " " << p.y << " " << p.z;
                out << "\n";
            }
        }
        // Each sample must hold at least one mesh entity.
        EXPECT_GT(meshes, 0);
    }
    const std::string command =
        std::string(KV_PYTHON) + " " + KV_CONVERT_SCRIPTS + "/expected_faces.py '" + source + "' " + readPath;
    // The script returns zero only when the written faces match its own reading of the DXF.
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    std::remove(readPath.c_str());
    rmdir(folder);
}

// Five sample drawings, each run as its own test instance.
INSTANTIATE_TEST_SUITE_P(Drawings, SampleMeshTest,
                         ::testing::Values("ezdxf_allplan_104_polyface_r2004.dxf",
                                           "assimp_issue_2229_polyface_r2000.dxf", "libredwg_2000_TS1.dxf",
                                           "libredwg_example_2000.dxf", "assimp_PinkEggFromLW.dxf"));
