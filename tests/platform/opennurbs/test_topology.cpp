#include <gtest/gtest.h>

#include "opennurbs.h"

TEST(MeshTopology, CoincidentVerticesShareOneTopologicalVertex) {
    ON_Mesh m;
    const double p[6][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 0, 0}, {1, 1, 0}, {-0.0, 1, 0}};
    for (int i = 0; i < 6; ++i)
        m.SetVertex(i, ON_3dPoint(p[i][0], p[i][1], p[i][2]));
    m.SetTriangle(0, 0, 1, 2);
    m.SetTriangle(1, 3, 4, 5); // runs along the shared edge the other way

    const ON_MeshTopology& top = m.Topology();
    ASSERT_EQ(top.TopVertexCount(), 4);
    ASSERT_EQ(top.TopEdgeCount(), 5);
    EXPECT_EQ(top.m_topv_map[1], top.m_topv_map[3]);
    EXPECT_EQ(top.m_topv_map[2], top.m_topv_map[5]); // -0.0 and 0.0 are one place
    const ON_MeshTopologyVertex& v = top.m_topv[top.m_topv_map[3]];
    ASSERT_EQ(v.m_v_count, 2);
    EXPECT_EQ(v.m_vi[0], 1);
    EXPECT_EQ(v.m_vi[1], 3);
    EXPECT_EQ(v.m_tope_count, 3);

    const int shared = top.TopEdge(top.m_topv_map[1], top.m_topv_map[2]);
    ASSERT_GE(shared, 0);
    const ON_MeshTopologyEdge& e = top.m_tope[shared];
    ASSERT_EQ(e.m_topf_count, 2);
    EXPECT_EQ(e.m_topfi[0], 0);
    EXPECT_EQ(e.m_topfi[1], 1);
    const ON_MeshTopologyFace& f0 = top.m_topf[0];
    const ON_MeshTopologyFace& f1 = top.m_topf[1];
    EXPECT_EQ(f0.m_topei[1], shared);
    EXPECT_EQ(f1.m_topei[2], shared);
    EXPECT_NE(f0.m_reve[1], f1.m_reve[2]);
    EXPECT_TRUE(f0.IsTriangle());
    EXPECT_EQ(f0.m_topei[3], f0.m_topei[2]);
    EXPECT_EQ(ON_3dPoint(top.TopVertexPoint(top.m_topv_map[4])), ON_3dPoint(1, 1, 0));
}

TEST(MeshTopology, BoxOfSeparateFacesIsClosed) {
    // Six quads, each with its own four vertices, as an exploded box arrives.
    const int quads[6][4] = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4},
                             {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}};
    const double corner[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                                 {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
    ON_Mesh m;
    for (int f = 0; f < 6; ++f) {
        const int v0 = m.VertexCount();
        for (int k = 0; k < 4; ++k) {
            const double* c = corner[quads[f][k]];
            m.SetVertex(v0 + k, ON_3dPoint(c[0], c[1], c[2]));
        }
        m.SetQuad(f, v0, v0 + 1, v0 + 2, v0 + 3);
    }
    const ON_MeshTopology& top = m.Topology();
    EXPECT_EQ(top.TopVertexCount(), 8);
    ASSERT_EQ(top.TopEdgeCount(), 12);
    for (int e = 0; e < 12; ++e) {
        EXPECT_EQ(top.m_tope[e].m_topf_count, 2) << e;
        EXPECT_NE(top.m_tope[e].m_topvi[0], top.m_tope[e].m_topvi[1]);
    }
    for (int t = 0; t < 8; ++t) {
        EXPECT_EQ(top.m_topv[t].m_v_count, 3) << t;
        EXPECT_EQ(top.m_topv[t].m_tope_count, 3) << t;
    }
}
