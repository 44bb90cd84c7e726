/*
 * Tests for the writers that turn ON_Mesh data into drawing entities. MeshToPolyFaceMesh fills a
 * polyface; its vertices, 1-based face records, 16-bit limits and refusal statuses are read back
 * with the fixture's ReadPolyFace, and it is round-tripped through PolyFaceMeshToMesh. The adding
 * writers put faces, lines, points or subdivision meshes into model space on a given layer and
 * colour, and AddingWritersTest collects whatever each one added. A final test saves a drawing and
 * has a Python script check the polyface with ezdxf.
 */
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "convert_fixture.h"
#include "utilities.h"

namespace {

const ON_3fPoint a(0, 0, 0), b(4, 0, 0), c(4, 3, 0), d(0, 3, 1);

// A closed box of six quads around a tetrahedron's worth of triangles.
ON_Mesh BoxAndTetrahedron() {
    ON_Mesh mesh;
    for (int k = 0; k < 8; ++k)
        mesh.SetVertex(k, ON_3fPoint(k & 1 ? 1.5f : -0.25f, k & 2 ? 2.0f : 0.0f, k & 4 ? 3.0f : 0.0f));
    const Corners box[] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                           {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    for (const Corners& f : box)
        mesh.SetQuad(mesh.FaceCount(), f[0], f[1], f[2], f[3]);
    // Vertices 8 to 11 are the tetrahedron's corners, kept apart from the box.
    for (const ON_3fPoint& p :
         {ON_3fPoint(5, 0, 0), ON_3fPoint(6, 0, 0), ON_3fPoint(5, 1, 0), ON_3fPoint(5, 0, 1)})
        mesh.SetVertex(mesh.VertexCount(), p);
    // Triangles are listed with the third index repeated, which matches how SetTriangle stores
    // them, so FacesOf comparisons line up.
    const Corners tetrahedron[] = {{8, 10, 9, 9}, {8, 9, 11, 11}, {8, 11, 10, 10}, {9, 10, 11, 11}};
    for (const Corners& f : tetrahedron)
        mesh.SetTriangle(mesh.FaceCount(), f[0], f[1], f[2]);
    return mesh;
}

TEST_F(ConvertTest, PolyFaceMeshReadsBackAsWritten) {
    const ON_Mesh mesh = BoxAndTetrahedron();
    auto* polyface = new AcDbPolyFaceMesh;
    // The status starts as something other than eOk, so seeing eOk proves the writer set it.
    Acad::ErrorStatus status = Acad::eNotApplicable;
    ASSERT_EQ(MeshToPolyFaceMesh(mesh, polyface, status), 1);
    EXPECT_EQ(status, Acad::eOk);
    const AcDbObjectId id = append(polyface);

    const PolyFace written = ReadPolyFace(id);
    EXPECT_FALSE(written.vertexAfterRecord);
    // 8 box vertices plus 4 tetrahedron vertices, written in mesh order, so vertices[9] is (6, 0,
    // 0).
    ASSERT_EQ(written.vertices.size(), 12u);
    EXPECT_EQ(written.vertices[9], AcGePoint3d(6, 0, 0));
    // Box face 0, 2, 3, 1 plus one gives 1, 3, 4, 2. The first triangle, 8, 10, 9, 9, gives 9, 11,
    // 10, 0, because a repeated third index writes 0.
    EXPECT_EQ(written.records[0], (Corners{1, 3, 4, 2}));
    EXPECT_EQ(written.records[6], (Corners{9, 11, 10, 0}));

    AcDbPolyFaceMesh* read = nullptr;
    ASSERT_EQ(acdbOpenObject(read, id, AcDb::kForRead), Acad::eOk);
    ON_Mesh back;
    EXPECT_EQ(PolyFaceMeshToMesh(read, back), 1);
    read->close();
    ASSERT_EQ(back.VertexCount(), mesh.VertexCount());
    for (int i = 0; i < mesh.VertexCount(); ++i)
        EXPECT_EQ(back.m_V[i], mesh.m_V[i]) << i;
    // Reading back restores repeated third indices, so triangles compare equal.
    EXPECT_EQ(FacesOf(back), FacesOf(mesh));
}

// Mesh indices + 1; the fourth is 0 only when the third and fourth indices
// are equal, whatever the other corners hold.
TEST_F(ConvertTest, FaceRecordsFromMeshFaces) {
    const std::pair<Corners, Corners> cases[] = {
        {{4, 7, 9, 9}, {5, 8, 10, 0}}, {{4, 7, 9, 2}, {5, 8, 10, 3}}, {{3, 3, 5, 6}, {4, 4, 6, 7}}};
    ON_Mesh mesh;
    for (int k = 0; k < 10; ++k)
        mesh.SetVertex(k, ON_3fPoint(k, k * k, 0));
    for (const auto& [face, record] : cases)
        mesh.SetQuad(mesh.FaceCount(), face[0], face[1], face[2], face[3]);
    auto* polyface = new AcDbPolyFaceMesh;
    ASSERT_EQ(MeshToPolyFaceMesh(mesh, polyface), 1);
    const PolyFace written = ReadPolyFace(append(polyface));
    ASSERT_EQ(written.records.size(), std::size(cases));
    for (size_t j = 0; j < written.records.size(); ++j)
        EXPECT_EQ(written.records[j], cases[j].second) << j;
}

ON_Mesh Strip(int vertexCount, int faceCount) {
    // Vertex i lies at (i, i mod 2, 0). Face j starts at j mod (vertexCount - 2), so extra faces
    // repeat, e.g. 100 vertices and j = 98 give 0, 1, 2. vertexCount must be at least 3.
    ON_Mesh mesh(faceCount, vertexCount, false, false);
    for (int i = 0; i < vertexCount; ++i)
        mesh.SetVertex(i, ON_3fPoint(static_cast<float>(i), static_cast<float>(i % 2), 0.0f));
    for (int j = 0; j < faceCount; ++j)
        mesh.SetTriangle(j, j % (vertexCount - 2), j % (vertexCount - 2) + 1, j % (vertexCount - 2) + 2);
    return mesh;
}

// The host refuses vertex 32768 and face record 32768; the writer stops at
// the first refusal, keeps what was written and never lets a vertex number
// wrap into the 16-bit field of a face record.
TEST_F(ConvertTest, PolyFaceLimitsAndRefusals) {
    ON_Mesh wrapping = Strip(4, 1);
    // Record number 40001 does not fit the signed 16-bit record field.
    wrapping.SetTriangle(1, 0, 40000, 1); // 40001 would wrap to -25535
    ON_Mesh negative = Strip(4, 1);
    // Index -1 plus one would write 0.
    negative.SetTriangle(1, -1, 1, 2); // 0 would read as "no corner"
    const struct {
        const char* name;
        ON_Mesh mesh;
        bool openForWrite;
        Acad::ErrorStatus status;
        size_t vertices, records;
    } cases[] = {
        {"40000 vertices", Strip(40000, 10), true, Acad::eInvalidMeshVertexIndex, 32767, 0},
        {"32768 faces", Strip(100, 32768), true, Acad::eInvalidMeshVertexIndex, 100, 32767},
        {"index past 16 bits", wrapping, true, Acad::eInvalidFaceVertexIndex, 4, 1},
        {"negative index", negative, true, Acad::eInvalidFaceVertexIndex, 4, 1},
        {"polyface not open for write", Strip(4, 2), false, Acad::eNotOpenForWrite, 0, 0},
    };
    for (const auto& limit : cases) {
        SetLastConversionErrorText(L"");
        // A fresh polyface for each case, opened for write or, in the last case, only for read.
        const AcDbObjectId id = append(new AcDbPolyFaceMesh);
        AcDbPolyFaceMesh* polyface = nullptr;
        ASSERT_EQ(acdbOpenObject(polyface, id, limit.openForWrite ? AcDb::kForWrite : AcDb::kForRead),
                  Acad::eOk);
        Acad::ErrorStatus status = Acad::eOk;
        EXPECT_EQ(MeshToPolyFaceMesh(limit.mesh, polyface, status), 0) << limit.name;
        polyface->close();
        EXPECT_EQ(status, limit.status) << limit.name;
        // The error text is the readable form of the returned status.
        EXPECT_EQ(LastConversionErrorText(), ErrorStatusText(limit.status)) << limit.name;

        const PolyFace written = ReadPolyFace(id);
        EXPECT_EQ(written.vertices.size(), limit.vertices) << limit.name;
        EXPECT_EQ(written.records.size(), limit.records) << limit.name;
        if (!written.vertices.empty()) {
            // The last kept vertex is strip vertex limit - 1, e.g. 32766 gives (32766, 0, 0), so
            // the kept vertices are the leading ones.
            EXPECT_EQ(written.vertices.back(), AcGePoint3d(limit.vertices - 1, (limit.vertices - 1) % 2, 0));
        }
        // Every record number lies in 0 to the vertex count, so none wrapped negative.
        for (const Corners& record : written.records)
            for (int number : record)
                EXPECT_TRUE(number >= 0 && number <= static_cast<int>(limit.vertices)) << limit.name;
    }
    EXPECT_EQ(ErrorStatusText(Acad::eInvalidMeshVertexIndex), CString(L"Invalid Mesh Vertex Index"));
}

TEST_F(ConvertTest, EmptyMeshWritesNothing) {
    const ON_Mesh empty;
    // Never added to a drawing, so the unique_ptr owns and deletes it.
    const auto polyface = std::make_unique<AcDbPolyFaceMesh>();
    Acad::ErrorStatus status = Acad::eNotApplicable;
    EXPECT_EQ(MeshToPolyFaceMesh(empty, polyface.get(), status), 1);
    EXPECT_EQ(status, Acad::eOk);
    EXPECT_EQ(polyface->numVertices(), 0);
    const AcCmColor color;
    EXPECT_EQ(MeshToFaces(empty, L"", color), 1);
    EXPECT_EQ(MeshEdgesToLines(empty, L"", color), 1);
    EXPECT_EQ(MeshVerticesToPoints(empty, L"", color), 1);
    const ON_ClassArray<ON_Mesh> none;
    EXPECT_EQ(MeshesToFaces(none, L"", color), 1);
    EXPECT_EQ(MeshesEdgesToLines(none, L"", color), 1);
    EXPECT_EQ(MeshesVerticesToPoints(none, L"", color), 1);
    EXPECT_EQ(AddSubDMeshes(none, L"", color), 1);
    // No writer added anything for an empty mesh or an empty mesh list.
    EXPECT_TRUE(ModelSpace().empty());
}

class AddingWritersTest : public ConvertTest {
  protected:
    // Two triangles sharing the edge a-c, the second with its own copy of a.
    ON_Mesh TwoTriangles() {
        // Vertex 4 is a second copy of a. Face 1 is the quad 4, 2, 3, 3, a triangle with its third
        // index repeated.
        ON_Mesh mesh = MakeMesh({a, b, c, d, a}, {});
        mesh.SetTriangle(0, 0, 1, 2);
        mesh.SetQuad(1, 4, 2, 3, 3);
        return mesh;
    }
    // Runs a writer and hands back what it added, checking layer and colour.
    template <class Entity> std::vector<Entity*> Added(const std::vector<AcDbObjectId>& before) {
        std::vector<Entity*> added;
        for (const AcDbObjectId& id : ModelSpace()) {
            if (std::find(before.begin(), before.end(), id) != before.end()) continue;
            AcDbEntity* entity = nullptr;
            EXPECT_EQ(acdbOpenAcDbEntity(entity, id, AcDb::kForRead), Acad::eOk);
            EXPECT_EQ(GetEntityLayer(id), CString(L"Mesh"));
            EXPECT_EQ(entity->colorIndex(), 3);
            entity->close();
            added.push_back(Entity::cast(entity));
            EXPECT_NE(added.back(), nullptr) << entity->isA()->name();
        }
        return added;
    }
    AcCmColor green() {
        AcCmColor color;
        color.setColorIndex(3);
        return color;
    }
};

TEST_F(AddingWritersTest, FacesKeepCornerOrderAndTrianglesRepeatTheThird) {
    ASSERT_EQ(MeshToFaces(TwoTriangles(), L"Mesh", green()), 1);
    const auto faces = Added<AcDbFace>({});
    ASSERT_EQ(faces.size(), 2u);
    // The second face starts at vertex 4, the copy of a, and repeats d as its fourth corner.
    const AcGePoint3d expected[2][4] = {{{0, 0, 0}, {4, 0, 0}, {4, 3, 0}, {4, 3, 0}},
                                        {{0, 0, 0}, {4, 3, 0}, {0, 3, 1}, {0, 3, 1}}};
    for (int f = 0; f < 2; ++f)
        for (Adesk::UInt16 k = 0; k < 4; ++k) {
            AcGePoint3d corner;
            faces[f]->getVertexAt(k, corner);
            EXPECT_EQ(corner, expected[f][k]) << f << " " << k;
        }
}

// Coincident vertices are one topological vertex: four points, five edges.
TEST_F(AddingWritersTest, EdgesAndPointsFollowTheTopology) {
    ASSERT_EQ(MeshVerticesToPoints(TwoTriangles(), L"Mesh", green()), 1);
    const auto points = Added<AcDbPoint>({});
    // Vertices 0 and 4 coincide, so five mesh vertices give four points.
    ASSERT_EQ(points.size(), 4u);
    EXPECT_EQ(points[0]->position(), AcGePoint3d(0, 0, 0));
    // Snapshot of model space, so the lines are counted without the points.
    const auto before = ModelSpace();
    ASSERT_EQ(MeshEdgesToLines(TwoTriangles(), L"Mesh", green()), 1);
    const auto lines = Added<AcDbLine>(before);
    // The edges a-b, b-c, c-a, c-d and d-a give five lines; a-c, shared by both faces, is drawn
    // once.
    EXPECT_EQ(lines.size(), 5u);
    int shared = 0;
    for (const AcDbLine* line : lines) {
        const bool ac =
            line->startPoint() == AcGePoint3d(0, 0, 0) && line->endPoint() == AcGePoint3d(4, 3, 0);
        const bool ca =
            line->startPoint() == AcGePoint3d(4, 3, 0) && line->endPoint() == AcGePoint3d(0, 0, 0);
        shared += ac || ca;
    }
    // Exactly one line joins a and c, in either direction.
    EXPECT_EQ(shared, 1);
}

TEST_F(AddingWritersTest, SubDMeshFaceList) {
    ON_Mesh mesh = MakeMesh({a, b, c, d}, {{0, 1, 2, 2}, {0, 2, 3, 1}});
    AcDbSubDMesh filled;
    EXPECT_EQ(MeshToSubDMesh(mesh, &filled), 1);
    AcArray<Adesk::Int32> faces;
    filled.getFaceArray(faces);
    EXPECT_EQ(std::vector<Adesk::Int32>(faces.asArrayPtr(), faces.asArrayPtr() + faces.length()),
              (std::vector<Adesk::Int32>{3, 0, 1, 2, 4, 0, 2, 3, 1}));
    int level = -1;
    filled.subdLevel(level);
    EXPECT_EQ(level, 0);

    ON_ClassArray<ON_Mesh> meshes;
    meshes.Append(mesh);
    meshes.Append(TwoTriangles());
    // One subdivision mesh per input mesh; added[1] comes from TwoTriangles.
    EXPECT_EQ(AddSubDMeshes(meshes, L"Mesh", green()), 1);
    const auto added = Added<AcDbSubDMesh>({});
    ASSERT_EQ(added.size(), 2u);
    AcGePoint3dArray vertices;
    added[1]->getVertices(vertices);
    // All five vertices are kept, the duplicate of a included, unlike the points writer.
    ASSERT_EQ(vertices.length(), 5);
    EXPECT_EQ(vertices[3], AcGePoint3d(0, 3, 1));
}

// ezdxf, which nobody here wrote, reads the saved drawing's polyface mesh.
TEST_F(ConvertTest, EzdxfReadsTheWrittenPolyFaceMesh) {
    const ON_Mesh mesh = BoxAndTetrahedron();
    auto* polyface = new AcDbPolyFaceMesh;
    ASSERT_EQ(MeshToPolyFaceMesh(mesh, polyface), 1);
    append(polyface);

    char folder[] = "/tmp/kvconvertXXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string dxf = std::string(folder) + "/polyface.dxf";
    const std::string expected = std::string(folder) + "/expected.txt";
    std::wstring error;
    // The drawing, holding the appended polyface, is saved as DXF for the script.
    ASSERT_TRUE(kvdrawing::SaveDrawing(std::wstring(dxf.begin(), dxf.end()), error));
    {
        std::ofstream out(expected);
        out.precision(9);
        // Expected file: a "v" line per vertex, then an "f" line per face with 0-based indices,
        // the fourth left out for triangles.
        for (int i = 0; i < mesh.VertexCount(); ++i)
            out << "v " << mesh.m_V[i].x << " " << mesh.m_V[i].y << " " << mesh.m_V[i].z << "\n";
        for (const Corners& f : FacesOf(mesh)) {
            out << "f " << f[0] << " " << f[1] << " " << f[2];
            if (f[2] != f[3]) out << " " << f[3];
            out << "\n";
        }
    }
    const std::string command =
        std::string(KV_PYTHON) + " " + KV_CONVERT_SCRIPTS + "/check_polyface.py " + dxf + " " + expected;
    // The script exits 0 only when ezdxf's reading of the polyface matches the expected file.
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    std::remove(dxf.c_str());
    std::remove(expected.c_str());
    rmdir(folder);
}

} // namespace
