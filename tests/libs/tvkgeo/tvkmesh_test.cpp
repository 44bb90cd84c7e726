#include <gtest/gtest.h>

#include "TVKGeo.h"

TEST(TVKMesh, AddsCornersAsNewVerticesAndOneFaceAfterTheOthers) {
    ON_Mesh m;
    const ON_3dPoint a(0, 0, 0), b(1, 0, 0), c(1, 1, 0), d(0, 1, 0);
    EXPECT_EQ(TVKMesh::AddQuad(m, a, b, c, d), 1);
    EXPECT_EQ(TVKMesh::AddTriangle(m, c, b, a), 1); // shares places, not vertices
    ASSERT_EQ(m.VertexCount(), 7);
    ASSERT_EQ(m.FaceCount(), 2);
    const int quad[4] = {0, 1, 2, 3}, tri[4] = {4, 5, 6, 6};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(m.m_F[0].vi[k], quad[k]);
        EXPECT_EQ(m.m_F[1].vi[k], tri[k]);
    }
    EXPECT_EQ(ON_3dPoint(m.m_V[4]), c); // corner order kept
    EXPECT_EQ(ON_3dPoint(m.m_V[6]), a);
    EXPECT_TRUE(m.IsValid());
    EXPECT_EQ(m.Topology().TopVertexCount(), 4);
}
