#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "opennurbs.h"

namespace {

// Unit square 0..3, plus vertex 4 at the place of 1 and vertex 5 at the place of 0.
ON_Mesh SquareWithTwins() {
    ON_Mesh m;
    const double p[6][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {1, 0, 0}, {0, 0, 0}};
    for (int i = 0; i < 6; ++i)
        m.SetVertex(i, ON_3dPoint(p[i][0], p[i][1], p[i][2]));
    return m;
}

struct Face {
    int vi[4];
};

} // namespace

TEST(Mesh, SetVertexAndSetQuadAppendOnlyAtTheEnd) {
    ON_Mesh m(4, 8, false, false);
    EXPECT_EQ(m.m_V.Capacity(), 8);
    EXPECT_EQ(m.m_F.Capacity(), 4);
    EXPECT_FALSE(m.SetVertex(1, ON_3dPoint(1, 0, 0))); // beyond the end
    EXPECT_TRUE(m.SetVertex(0, ON_3dPoint(0.1, 0, 0)));
    EXPECT_TRUE(m.SetVertex(1, ON_3dPoint(1, 0, 0)));
    EXPECT_TRUE(m.SetVertex(2, ON_3dPoint(1, 1, 0)));
    EXPECT_TRUE(m.SetVertex(0, ON_3dPoint(0, 0, 0))); // replaces
    EXPECT_EQ(m.VertexCount(), 3);
    EXPECT_EQ(m.m_V[0].x, 0.0f);

    EXPECT_TRUE(m.SetTriangle(0, 0, 1, 2));
    EXPECT_FALSE(m.SetQuad(2, 0, 1, 2, 3)); // beyond the end: nothing stored
    EXPECT_EQ(m.FaceCount(), 1);
    EXPECT_FALSE(m.SetQuad(1, 0, 1, 2, 3)); // stored, but vertex 3 is not there yet
    EXPECT_EQ(m.FaceCount(), 2);
    EXPECT_EQ(m.m_F[0].vi[3], 2); // a triangle repeats its third index
    EXPECT_EQ(m.TriangleCount(), 1);
    EXPECT_EQ(m.QuadCount(), 1);
    EXPECT_EQ(m.ObjectType(), ON::mesh_object);
}

TEST(Mesh, CullDegenerateFacesRepairsOrRemovesByLocation) {
    struct Case {
        const char* what;
        Face in;
        bool kept;
        Face out;
    };
    const Case cases[] = {
        {"valid quad", {{0, 1, 2, 3}}, true, {{0, 1, 2, 3}}},
        {"valid triangle", {{0, 1, 2, 2}}, true, {{0, 1, 2, 2}}},
        {"quad with coincident neighbours", {{0, 1, 4, 2}}, true, {{0, 1, 2, 2}}},
        {"quad with a repeated index", {{0, 0, 1, 2}}, true, {{0, 1, 2, 2}}},
        {"quad whose last corner is its first", {{0, 1, 2, 5}}, true, {{0, 1, 2, 2}}},
        {"triangle with two coincident corners", {{0, 1, 4, 4}}, false, {}},
        {"quad with coincident opposite corners", {{0, 1, 5, 2}}, false, {}},
        {"index past the vertices", {{0, 1, 9, 2}}, false, {}},
        {"negative index", {{-1, 1, 2, 3}}, false, {}},
    };
    for (const Case& c : cases) {
        ON_Mesh m = SquareWithTwins();
        m.SetQuad(0, 0, 1, 2, 3);
        m.SetQuad(1, c.in.vi[0], c.in.vi[1], c.in.vi[2], c.in.vi[3]);
        const bool unchanged = c.kept && std::equal(c.in.vi, c.in.vi + 4, c.out.vi);
        EXPECT_EQ(m.CullDegenerateFaces(), unchanged ? 0 : 1) << c.what;
        ASSERT_EQ(m.FaceCount(), c.kept ? 2 : 1) << c.what;
        for (int k = 0; c.kept && k < 4; ++k)
            EXPECT_EQ(m.m_F[1].vi[k], c.out.vi[k]) << c.what << " corner " << k;
    }
}

TEST(Mesh, CullUnusedVerticesRenumbersFacesAndPerVertexData) {
    ON_Mesh m = SquareWithTwins(); // vertices 0..5
    for (int i = 0; i < 6; ++i) {
        m.m_N.Append(ON_3fVector(0, 0, 1));
        m.m_C.Append(ON_Color(i, 0, 0));
    }
    m.SetTriangle(0, 5, 4, 2); // uses the twins, leaves 0, 1 and 3 unused
    m.SetTriangle(1, 5, 5, 4); // degenerate: goes first
    EXPECT_EQ(m.CullUnusedVertices(), 3);
    ASSERT_EQ(m.VertexCount(), 3);
    ASSERT_EQ(m.FaceCount(), 1);
    EXPECT_EQ(m.m_F[0].vi[0], 2); // old 5
    EXPECT_EQ(m.m_F[0].vi[1], 1); // old 4
    EXPECT_EQ(m.m_F[0].vi[2], 0); // old 2
    EXPECT_EQ(m.m_C[2].Red(), 5);
    EXPECT_EQ(m.m_N.Count(), 3);
    EXPECT_EQ(ON_3dPoint(m.m_V[1]), ON_3dPoint(1, 0, 0));
    EXPECT_TRUE(m.Compact());
    EXPECT_EQ(m.m_V.Capacity(), 3);
    EXPECT_TRUE(m.IsValid());
}

TEST(Mesh, IsValidReportsWhatIsWrong) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* what;
        void (*spoil)(ON_Mesh&);
        const char* message;
    };
    const Case cases[] = {
        {"no face", [](ON_Mesh& m) { m.m_F.Empty(); }, "m_F.Count() < 1"},
        {"two vertices", [](ON_Mesh& m) { m.m_V.SetCount(2); }, "m_V.Count() < 3"},
        {"index out of range", [](ON_Mesh& m) { m.m_F[0].vi[1] = 7; }, "m_F[0].vi[] has invalid"},
        {"repeated index", [](ON_Mesh& m) { m.m_F[0].vi[1] = 0; }, "m_F[0].vi[] has invalid"},
        {"infinite coordinate", [](ON_Mesh& m) { m.m_V[2].y = INFINITY; }, "m_V[2] is not valid"},
        {"normals out of step", [](ON_Mesh& m) { m.m_N.Append(ON_3fVector(0, 0, 1)); }, "m_N.Count() = 1"},
    };
    for (const Case& c : cases) {
        ON_Mesh m = SquareWithTwins();
        m.SetQuad(0, 0, 1, 2, 3);
        ASSERT_TRUE(m.IsValid()) << c.what;
        c.spoil(m);
        std::string log_text;
        ON_TextLog log(log_text);
        EXPECT_FALSE(m.IsValid(&log)) << c.what;
        EXPECT_NE(log_text.find(c.message), std::string::npos) << c.what << ": " << log_text;
    }
    ON_Mesh m = SquareWithTwins();
    m.SetTriangle(0, 0, 1, 2);
    m.m_V[0].x = nan;
    EXPECT_FALSE(m.IsValid());
}

TEST(Mesh, TranslateTransformAndBoundingBox) {
    ON_Mesh m = SquareWithTwins();
    m.SetQuad(0, 0, 1, 2, 3);
    EXPECT_TRUE(m.Translate(ON_3dVector(10, 20, 30)));
    const ON_BoundingBox box = m.BoundingBox();
    EXPECT_EQ(box.m_min, ON_3dPoint(10, 20, 30));
    EXPECT_EQ(box.m_max, ON_3dPoint(11, 21, 30));
    ON_Geometry& g = m; // the export hands the mesh on through its base
    ON_Xform scale(2.0);
    EXPECT_TRUE(g.Transform(scale));
    EXPECT_EQ(g.BoundingBox().m_max, ON_3dPoint(22, 42, 60));
    EXPECT_FALSE(ON_Mesh().BoundingBox().IsValid());
}

TEST(Mesh, CopiesAreIndependentAndRebuildTheirTopology) {
    ON_Mesh a = SquareWithTwins();
    a.SetQuad(0, 0, 1, 2, 3);
    EXPECT_EQ(a.Topology().TopVertexCount(), 4);
    ON_Mesh b(a);
    ON_Mesh c;
    c = a;
    a.SetVertex(0, ON_3dPoint(5, 5, 5));
    a.m_F.Empty();
    EXPECT_EQ(b.FaceCount(), 1);
    EXPECT_EQ(ON_3dPoint(c.m_V[0]), ON_3dPoint(0, 0, 0));
    EXPECT_EQ(b.Topology().m_mesh, &b);
    EXPECT_EQ(c.Topology().TopEdgeCount(), 4);

    ON_Mesh d(std::move(b)); // a moved-from mesh is empty and rebuilds nothing stale
    EXPECT_EQ(d.FaceCount(), 1);
    EXPECT_EQ(b.FaceCount(), 0);
    EXPECT_EQ(b.Topology().TopVertexCount(), 0);
    EXPECT_EQ(d.Topology().m_mesh, &d);
}
