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
        {"a double short", [](ON_Mesh& m) { m.m_dV.SetCount(2); }, "m_dV.Count() = 2"},
        {"a double not finite", [](ON_Mesh& m) { m.m_dV[1].y = INFINITY; }, "m_dV[1] is not valid"},
        {"doubles out of step", [](ON_Mesh& m) { m.m_dV[2].x += 1.0; }, "not synchronized"},
        {"corners at one place", [](ON_Mesh& m) { m.SetVertex(1, ON_3dPoint(0, 0, 0)); },
         "m_F[0] has degenerate double precision"},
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

namespace {

// 1e6 + 0.1 and 1e6 + 0.11 round to the same float (its step there is 1/16).
const double kFar = 1e6 + 0.1;
const double kFarNeighbour = 1e6 + 0.11;

// A triangle whose corners 0 and 1 are apart only in double precision.
ON_Mesh FarSliver() {
    ON_Mesh m;
    m.SetVertex(0, ON_3dPoint(kFar, 0, 0));
    m.SetVertex(1, ON_3dPoint(kFarNeighbour, 0, 0));
    m.SetVertex(2, ON_3dPoint(kFar, 1, 0));
    m.SetTriangle(0, 0, 1, 2);
    return m;
}

} // namespace

TEST(MeshDoubles, SetVertexKeepsBothPrecisionsWhileInStep) {
    ON_Mesh m;
    EXPECT_TRUE(m.SetVertex(0, ON_3dPoint(kFar, 1000.1, -0.3)));
    EXPECT_TRUE(m.SetVertex(1, ON_3fPoint(1.5f, 2.5f, 3.5f)));
    ASSERT_TRUE(m.HasDoublePrecisionVertices());
    EXPECT_TRUE(m.HasSynchronizedDoubleAndSinglePrecisionVertices());
    EXPECT_EQ(m.Vertex(0), ON_3dPoint(kFar, 1000.1, -0.3));
    EXPECT_EQ(m.m_V[0], ON_3fPoint(ON_3dPoint(kFar, 1000.1, -0.3)));
    EXPECT_EQ(m.Vertex(1), ON_3dPoint(1.5, 2.5, 3.5));
    EXPECT_TRUE(m.SetVertex(0, ON_3dPoint(kFarNeighbour, 0, 0))); // replaces both
    EXPECT_EQ(m.Vertex(0), ON_3dPoint(kFarNeighbour, 0, 0));

    // A float changed behind the doubles' back wins: its double is no longer trusted.
    m.m_V[1].x = 7.0f;
    EXPECT_FALSE(m.HasSynchronizedDoubleAndSinglePrecisionVertices());
    EXPECT_EQ(m.Vertex(1), ON_3dPoint(7, 2.5, 3.5));
    EXPECT_EQ(m.Vertex(0), ON_3dPoint(kFarNeighbour, 0, 0));
    m.UpdateDoublePrecisionVertices(); // keeps the doubles that still agree
    EXPECT_TRUE(m.HasSynchronizedDoubleAndSinglePrecisionVertices());
    EXPECT_EQ(m.m_dV[0], ON_3dPoint(kFarNeighbour, 0, 0));

    // Vertices added to floats alone leave the doubles out of step for good.
    ON_Mesh floats;
    floats.m_V.Append(ON_3fPoint(1, 2, 3));
    EXPECT_TRUE(floats.SetVertex(1, ON_3dPoint(kFar, 0, 0)));
    EXPECT_FALSE(floats.HasDoublePrecisionVertices());
    EXPECT_EQ(floats.Vertex(1), ON_3dPoint(ON_3fPoint(ON_3dPoint(kFar, 0, 0))));
    EXPECT_EQ(floats.Vertex(2), ON_3dPoint::UnsetPoint);
}

// Places apart in double precision stay apart where floats would merge them:
// in the clean-up, the validity test and the topology.
TEST(MeshDoubles, LocationsAreTheDoublesWhereTheMeshHasThem) {
    ON_Mesh m = FarSliver();
    EXPECT_EQ(m.CullDegenerateFaces(), 0);
    EXPECT_EQ(m.FaceCount(), 1);
    EXPECT_TRUE(m.IsValid());
    EXPECT_EQ(m.Topology().TopVertexCount(), 3);
    EXPECT_EQ(m.BoundingBox().m_max.x, kFarNeighbour);

    ON_Mesh floats = FarSliver();
    floats.DestroyDoublePrecisionVertices();
    EXPECT_FALSE(floats.IsValid());
    EXPECT_EQ(floats.Topology().TopVertexCount(), 2);
    EXPECT_EQ(floats.CullDegenerateFaces(), 1);
}

TEST(MeshDoubles, CullCompactCopyAndMoveCarryTheDoubles) {
    ON_Mesh m = FarSliver();
    m.SetVertex(3, ON_3dPoint(5, 5, 5)); // unused
    m.SetVertex(4, ON_3dPoint(kFar, 2, 0));
    m.SetTriangle(0, 0, 1, 4);
    EXPECT_EQ(m.CullUnusedVertices(), 2);
    EXPECT_TRUE(m.Compact());
    ASSERT_EQ(m.m_dV.Count(), 3);
    EXPECT_EQ(m.m_dV.Capacity(), 3);
    EXPECT_EQ(m.Vertex(2), ON_3dPoint(kFar, 2, 0));

    const ON_Mesh copy(m);
    ON_Mesh assigned;
    assigned = m;
    const ON_Mesh moved(std::move(m));
    for (const ON_Mesh* c : {&copy, static_cast<const ON_Mesh*>(&assigned), &moved})
        EXPECT_EQ(c->Vertex(1), ON_3dPoint(kFarNeighbour, 0, 0));

    // Doubles out of step with the vertices cannot be renumbered: they go.
    ON_Mesh stale = FarSliver();
    stale.SetVertex(3, ON_3dPoint(5, 5, 5));
    stale.SetTriangle(0, 0, 2, 3); // leaves vertex 1 unused
    stale.m_dV.SetCount(2);
    EXPECT_EQ(stale.CullUnusedVertices(), 1);
    EXPECT_EQ(stale.m_dV.Count(), 0);
}

// Moving far from the origin and back: the doubles carry the fractions the
// floats cannot hold at 1e6, and the floats are rounded from them.
TEST(MeshDoubles, TranslateAndTransformInDoublePrecision) {
    struct Case {
        const char* what;
        bool start_with_doubles;
        ON_3dVector there;
        bool doubles_after;
    };
    const Case cases[] = {
        {"with doubles, near", true, ON_3dVector(0.25, 0, 0), true},
        {"with doubles, far", true, ON_3dVector(kFar, 0, 0), true},
        {"floats only, moved far", false, ON_3dVector(kFar, 0, 0), true},
        {"floats only, staying near", false, ON_3dVector(1000.1, 0, 0), false},
    };
    for (const Case& c : cases) {
        ON_Mesh m;
        m.SetVertex(0, ON_3dPoint(0.5, 0, 0));
        m.SetVertex(1, ON_3dPoint(1, 0.25, 0));
        m.SetVertex(2, ON_3dPoint(0.5, 1, 0.125));
        m.SetTriangle(0, 0, 1, 2);
        if (!c.start_with_doubles) m.DestroyDoublePrecisionVertices();
        EXPECT_TRUE(m.Translate(c.there)) << c.what;
        EXPECT_EQ(m.HasDoublePrecisionVertices(), c.doubles_after) << c.what;
        EXPECT_TRUE(m.HasSynchronizedDoubleAndSinglePrecisionVertices() || !c.doubles_after) << c.what;
        EXPECT_EQ(m.Vertex(0).x, c.doubles_after ? 0.5 + c.there.x : double(float(0.5 + c.there.x)))
            << c.what;
        EXPECT_EQ(m.m_V[0].x, float(0.5 + c.there.x)) << c.what;
        ON_Xform back = ON_Xform::TranslationTransformation(ON_3dVector(-c.there.x, 0, 0));
        EXPECT_TRUE(m.Transform(back)) << c.what;
        if (c.doubles_after) {
            EXPECT_EQ(m.Vertex(0).x, 0.5 + c.there.x - c.there.x) << c.what;
        }
    }
}
