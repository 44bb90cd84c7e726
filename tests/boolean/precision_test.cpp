// Double precision on the Boolean road: meshes enter the solid with their
// doubles, and a mesh result comes back through single-precision STL written
// at the origin and moved back in double precision.
#include <cmath>

#include "boolean_fixture.h"

namespace {

// A box as an ON_Mesh whose corners are exact in double precision.
ON_Mesh DoubleBox(const ON_3dPoint& lo, const ON_3dPoint& hi) {
    const kvf::Polyhedron body = kvbench::box(lo.x, lo.y, lo.z, hi.x, hi.y, hi.z);
    ON_Mesh mesh = MeshOf(body);
    for (size_t i = 0; i < body.vertexCount(); ++i)
        mesh.SetVertex(int(i), ON_3dPoint(&body.points[3 * i]));
    return mesh;
}

ON_3dPoint Plus(const ON_3dPoint& p, double d) {
    return ON_3dPoint(p.x + d, p.y + d, p.z + d);
}

class Precision : public BooleanHost {
  protected:
    // Every vertex of the mesh that the bridge makes of a solid: each
    // coordinate within `tolerance` of one of the exact values on its axis.
    ::testing::AssertionResult MeshOnGrid(const AcDbObjectId& id, const std::vector<double> grid[3],
                                          double tolerance) {
        const ON_Mesh mesh = MeshOfSolid(id);
        if (mesh.VertexCount() == 0) return ::testing::AssertionFailure() << "no mesh";
        for (int i = 0; i < mesh.VertexCount(); ++i) {
            const ON_3dPoint p = mesh.Vertex(i);
            for (int k = 0; k < 3; ++k) {
                double nearest = INFINITY;
                for (double g : grid[k])
                    nearest = std::fmin(nearest, std::fabs(p[k] - g));
                if (nearest > tolerance)
                    return ::testing::AssertionFailure()
                           << "vertex " << i << " is " << nearest << " off on axis " << k;
            }
        }
        return ::testing::AssertionSuccess();
    }

    static AcDbExtents ExtentsOf(const AcDbObjectId& id) {
        AcDbEntity* entity = nullptr;
        EXPECT_EQ(acdbOpenAcDbEntity(entity, id, AcDb::kForRead), Acad::eOk);
        AcDbExtents extents;
        EXPECT_EQ(entity->getGeomExtents(extents), Acad::eOk);
        entity->close();
        return extents;
    }
};

// The float step of the STL is set by the solid's size, wherever it lies:
// the copy written starts at the origin on every axis, not only on those
// below it.
TEST_F(Precision, SolidToMeshIsWithinATenMillionthOfTheSize) {
    struct Case {
        const char* what;
        ON_3dPoint lo, hi;
    };
    const Case cases[] = {
        {"below the origin on two axes", ON_3dPoint(-5, 2, -1), ON_3dPoint(-3, 4, 1)},
        {"at the origin", ON_3dPoint(0, 0, 0), ON_3dPoint(1, 2, 3)},
        {"near 1e4", ON_3dPoint(1e4 + 0.1, 1e4 + 0.1, 1e4 + 0.1),
         ON_3dPoint(1e4 + 2.1, 1e4 + 2.1, 1e4 + 2.1)},
        {"near 1e6", ON_3dPoint(1e6 + 0.1, 1e4 + 0.1, 1000.1), ON_3dPoint(1e6 + 1.1, 1e4 + 0.6, 1000.35)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const AcDbObjectId id = AddSolid(DoubleBox(c.lo, c.hi));
        const size_t entities = ModelSpace().size();
        const std::vector<double> grid[3] = {{c.lo.x, c.hi.x}, {c.lo.y, c.hi.y}, {c.lo.z, c.hi.z}};
        EXPECT_TRUE(MeshOnGrid(id, grid, 1e-7 * c.lo.DistanceTo(c.hi)));
        EXPECT_EQ(ModelSpace().size(), entities) << "the shifted copy is gone";
        EXPECT_TRUE(TempFiles().empty());
    }
}

// Polyface meshes far from the origin united: the solid holds the exact
// corners, the mesh made of it lies within 1e-7 of its size of them.
TEST_F(Precision, UnionOfPolyFacesFarFromTheOrigin) {
    for (double c : {1e4 + 0.1, 1e6 + 0.1}) {
        SCOPED_TRACE(c);
        const ON_3dPoint o(c, c, c);
        const AcDbObjectId a = AddPolyFace(DoubleBox(o, Plus(o, 2)));
        const AcDbObjectId b = AddPolyFace(DoubleBox(Plus(o, 1), Plus(o, 3)));
        auto result = std::make_unique<AcDb3dSolid>();
        AcArray<AcDbObjectId> ids;
        ids.append(a);
        ids.append(b);
        ASSERT_EQ(UnionObjects(ids, result.get()), 1) << static_cast<const wchar_t*>(LastBooleanErrorText());
        const AcDbObjectId id = AddEntity(std::move(result), L"0", 256);
        const AcDbExtents extents = ExtentsOf(id);
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(extents.minPoint()[k], c, 1e-9);
            EXPECT_NEAR(extents.maxPoint()[k], c + 3, 1e-9);
        }
        const std::vector<double> axis = {c, c + 1, c + 2, c + 3};
        const std::vector<double> grid[3] = {axis, axis, axis};
        EXPECT_TRUE(MeshOnGrid(id, grid, 1e-7 * 3 * std::sqrt(3.0)));
    }
}

} // namespace
