// Coordinates pass the conversions in double precision: a vertex at 1000.1
// or at 1e6 + 0.1, which a float holds as 1000.0999756 or 1000000.125, comes
// back exactly from every entity reader into ON_Mesh and every writer out of it.
#include <algorithm>
#include <functional>
#include <memory>
#include <set>
#include <tuple>

#include "TVKGeo.h"
#include "convert_fixture.h"
#include "utilities.h"

namespace {

using Points = std::vector<AcGePoint3d>;

// Four corners of a quad at (c, c, c): no two round to the same float there.
Points QuadAt(double c) {
    return {AcGePoint3d(c, c, c), AcGePoint3d(c + 1, c, c), AcGePoint3d(c + 1, c + 1, c),
            AcGePoint3d(c, c + 1, c + 0.5)};
}

std::set<std::tuple<double, double, double>> Set(const Points& points) {
    std::set<std::tuple<double, double, double>> set;
    for (const AcGePoint3d& p : points)
        set.emplace(p.x, p.y, p.z);
    return set;
}

Points VerticesOf(const ON_Mesh& mesh) {
    Points points;
    for (int i = 0; i < mesh.VertexCount(); ++i) {
        const ON_3dPoint p = mesh.Vertex(i);
        points.emplace_back(p.x, p.y, p.z);
    }
    return points;
}

ON_Mesh QuadMesh(const Points& corners) {
    ON_Mesh mesh;
    for (const AcGePoint3d& p : corners)
        mesh.SetVertex(mesh.VertexCount(), ON_3dPoint(p.x, p.y, p.z));
    mesh.SetQuad(0, 0, 1, 2, 3);
    return mesh;
}

class PrecisionTest : public ConvertTest {
  protected:
    // Reads an entity of the drawing into a mesh with EntityToMesh.
    Points Read(AcDbEntity* entity) {
        const AcDbObjectId id = append(entity);
        AcDbEntity* opened = nullptr;
        EXPECT_EQ(acdbOpenAcDbEntity(opened, id, AcDb::kForRead), Acad::eOk);
        ON_Mesh mesh;
        EXPECT_EQ(EntityToMesh(opened, mesh), 1) << static_cast<const wchar_t*>(LastConversionErrorText());
        opened->close();
        return VerticesOf(mesh);
    }

    // The points of what a writer added to model space since `m_before`.
    Points AddedPoints() {
        Points points;
        for (const AcDbObjectId& id : ModelSpace()) {
            if (std::find(m_before.begin(), m_before.end(), id) != m_before.end()) continue;
            AcDbEntity* entity = nullptr;
            EXPECT_EQ(acdbOpenAcDbEntity(entity, id, AcDb::kForRead), Acad::eOk);
            if (auto* face = AcDbFace::cast(entity)) {
                for (Adesk::UInt16 k = 0; k < 4; ++k) {
                    AcGePoint3d corner;
                    face->getVertexAt(k, corner);
                    points.push_back(corner);
                }
            } else if (auto* line = AcDbLine::cast(entity)) {
                points.push_back(line->startPoint());
                points.push_back(line->endPoint());
            } else if (auto* point = AcDbPoint::cast(entity)) {
                points.push_back(point->position());
            } else if (auto* subd = AcDbSubDMesh::cast(entity)) {
                AcGePoint3dArray vertices;
                subd->getVertices(vertices);
                points.insert(points.end(), vertices.asArrayPtr(), vertices.asArrayPtr() + vertices.length());
            }
            entity->close();
        }
        return points;
    }

    std::vector<AcDbObjectId> m_before;
};

TEST_F(PrecisionTest, EveryConversionKeepsTheDoubles) {
    const AcCmColor color;
    const std::pair<const char*, std::function<Points(const Points&)>> conversions[] = {
        {"3D face read", [&](const Points& p) { return Read(new AcDbFace(p[0], p[1], p[2], p[3])); }},
        {"2D solid read", [&](const Points& p) { return Read(new AcDbSolid(p[0], p[1], p[3], p[2])); }},
        {"polyface mesh read",
         [&](const Points& p) {
             auto* polyface = new AcDbPolyFaceMesh;
             for (const AcGePoint3d& v : p)
                 AppendFaceVertex(polyface, v);
             AppendFaceRecord(polyface, 1, 2, 3, 4);
             return Read(polyface);
         }},
        {"polygon mesh read",
         [&](const Points& p) {
             AcGePoint3dArray grid;
             for (int k : {0, 1, 3, 2}) // row by row
                 grid.append(p[k]);
             return Read(new AcDbPolygonMesh(AcDb::kSimpleMesh, 2, 2, grid));
         }},
        {"TVKMesh::AddQuad",
         [&](const Points& p) {
             ON_Mesh mesh;
             auto on = [](const AcGePoint3d& v) { return ON_3dPoint(v.x, v.y, v.z); };
             TVKMesh::AddQuad(mesh, on(p[0]), on(p[1]), on(p[2]), on(p[3]));
             return VerticesOf(mesh);
         }},
        {"polyface mesh written",
         [&](const Points& p) {
             auto* polyface = new AcDbPolyFaceMesh;
             EXPECT_EQ(MeshToPolyFaceMesh(QuadMesh(p), polyface), 1);
             return ReadPolyFace(append(polyface)).vertices;
         }},
    };
    // The writers that add entities to model space.
    using Writer = int (*)(const ON_Mesh&, const CString&, const AcCmColor&);
    const std::pair<const char*, Writer> writers[] = {{"3D faces written", MeshToFaces},
                                                      {"lines written", MeshEdgesToLines},
                                                      {"points written", MeshVerticesToPoints},
                                                      {"subdivision mesh written", AddSubDMesh}};
    for (double c : {1000.1, 1e6 + 0.1}) {
        const Points corners = QuadAt(c);
        for (const auto& [name, convert] : conversions) {
            SCOPED_TRACE(std::string(name) + " at " + std::to_string(c));
            EXPECT_EQ(Set(convert(corners)), Set(corners));
        }
        for (const auto& [name, write] : writers) {
            SCOPED_TRACE(std::string(name) + " at " + std::to_string(c));
            m_before = ModelSpace();
            EXPECT_EQ(write(QuadMesh(corners), L"0", color), 1);
            EXPECT_EQ(Set(AddedPoints()), Set(corners));
        }
    }
}

} // namespace
