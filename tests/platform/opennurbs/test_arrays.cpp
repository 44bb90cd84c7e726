#include <gtest/gtest.h>

#include "opennurbs.h"

TEST(SimpleArray, GrowsInsertsAndRemovesLikeOpenNurbs) {
    ON_SimpleArray<int> a(2);
    EXPECT_EQ(a.Count(), 0);
    EXPECT_EQ(a.Capacity(), 2);
    EXPECT_EQ(a.Last(), nullptr);
    for (int i = 0; i < 5; ++i)
        a.Append(i);
    a.Append(a[0]); // an element of the array itself, appended while it grows
    ASSERT_EQ(a.Count(), 6);
    EXPECT_EQ(a[5], 0);
    a.SetCapacity(6);
    a.Append(3, a.Array() + 1); // a slice of the array itself, appended while it grows
    ASSERT_EQ(a.Count(), 9);
    EXPECT_EQ(a[8], 3);
    a.SetCount(6);
    a.Insert(0, 9);
    a.Remove(3); // 9 0 1 3 4 0
    a.Remove();  // 9 0 1 3 4
    const int expected[] = {9, 0, 1, 3, 4};
    ASSERT_EQ(a.Count(), 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(a[i], expected[i]) << i;
    EXPECT_EQ(*a.Last(), 4);
    a.AppendNew() = 7;
    EXPECT_EQ(a.Count(), 6);

    a.SetCapacity(3); // shrinking below the count drops the tail
    EXPECT_EQ(a.Count(), 3);
    a.SetCount(10); // grows the storage as needed
    EXPECT_GE(a.Capacity(), 10);
    a.Empty();
    EXPECT_EQ(a.Count(), 0);
    EXPECT_GE(a.Capacity(), 10);
    a.Destroy();
    EXPECT_EQ(a.Capacity(), 0);
    EXPECT_EQ(a.Array(), nullptr);
    a.Reserve(4);
    EXPECT_EQ(a.Capacity(), 4);
}

TEST(ClassArray, HoldsIndependentCopiesOfMeshes) {
    ON_Mesh mesh;
    mesh.SetVertex(0, ON_3dPoint(1, 2, 3));
    ON_ClassArray<ON_Mesh> meshes;
    meshes.Append(mesh);
    meshes.Append(mesh);
    mesh.SetVertex(0, ON_3dPoint(7, 7, 7));
    meshes[1].SetVertex(1, ON_3dPoint(0, 0, 0));
    EXPECT_EQ(meshes[0].VertexCount(), 1);
    EXPECT_EQ(meshes[1].VertexCount(), 2);
    EXPECT_EQ(ON_3dPoint(meshes[0].m_V[0]), ON_3dPoint(1, 2, 3));
    meshes.AppendNew();
    EXPECT_EQ(meshes.Count(), 3);
    EXPECT_EQ(meshes.Last()->VertexCount(), 0);
    meshes.Remove(0);
    EXPECT_EQ(meshes[0].VertexCount(), 2);
    meshes.Empty();
    EXPECT_EQ(meshes.Count(), 0);
}

TEST(Color, PacksRedInTheLowByte) {
    const ON_Color c(0x11, 0x22, 0x33, 0x44);
    EXPECT_EQ(static_cast<unsigned int>(c), 0x44332211u);
    EXPECT_EQ(c.Red(), 0x11);
    EXPECT_EQ(c.Green(), 0x22);
    EXPECT_EQ(c.Blue(), 0x33);
    EXPECT_EQ(c.Alpha(), 0x44);
    EXPECT_EQ(static_cast<unsigned int>(ON_Color(255, 255, 255)), 0x00FFFFFFu);
}

TEST(Xform, TranslatesPointsButNotDirections) {
    const ON_Xform xf = ON_Xform::TranslationTransformation(ON_3dVector(1, -2, 3));
    EXPECT_EQ(xf * ON_3dPoint(1, 1, 1), ON_3dPoint(2, -1, 4));
    EXPECT_EQ(xf * ON_3dVector(1, 1, 1), ON_3dVector(1, 1, 1));
    EXPECT_EQ(xf.m_xform[1][3], -2.0); // row-major, translation in the last column
    EXPECT_TRUE(ON_Xform::IdentityTransformation.IsIdentity());
}
