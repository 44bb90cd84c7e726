#include "kvhost.h"
#include "testhost.h"
#include "utilities.h"

namespace {

// Two polyface meshes and a line, selected by handle as a script would.
class UtilitySelectionTest : public HostTest {
  protected:
    void SetUp() override {
        HostTest::SetUp();
        first = append(new AcDbPolyFaceMesh);
        line = append(new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0)));
        second = append(new AcDbPolyFaceMesh);
        point = append(new AcDbPoint(AcGePoint3d(4, 5, 6)));
        filter.Add(L"AcDbPolyFaceMesh");
        filter.Add(L"AcDbPolygonMesh");
        filter.Add(L"AcDb3dSolid");
    }
    bool highlighted(AcDbObjectId id) {
        AcDbEntity* entity = nullptr;
        acdbOpenAcDbEntity(entity, id, AcDb::kForRead);
        const bool on = entity->isHighlighted();
        entity->close();
        return on;
    }
    std::wstring handles(std::initializer_list<AcDbObjectId> ids) {
        std::wstring line;
        for (const AcDbObjectId& id : ids)
            line += handleText(id) + L" ";
        return line;
    }

    AcDbObjectId first, line, second, point;
    ClassNameFilter filter;
};

TEST_F(UtilitySelectionTest, BooleanFilterReportsWhatItFilteredOut) {
    console.answers = {handles({second, line, first}), L""};
    CString prompt = L"Select meshes or solids: ";
    AcArray<AcDbObjectId> ids(0, 8);
    ASSERT_EQ(SelectEntitiesOfClass(prompt, 1, &filter, &ids), 1);
    ASSERT_EQ(ids.length(), 2);
    EXPECT_EQ(ids[0], second);
    EXPECT_EQ(ids[1], first);
    EXPECT_NE(console.shown.find(L"Select meshes or solids: "), std::wstring::npos);
    EXPECT_NE(console.shown.find(L"1 object(s) were filtered out\n"), std::wstring::npos);
    EXPECT_TRUE(highlighted(first));
    EXPECT_FALSE(highlighted(line));
}

TEST_F(UtilitySelectionTest, FailuresAndTheirTexts) {
    AcArray<AcDbObjectId> ids;
    CString prompt = L"Select: ";
    ClassNameFilter lower;
    lower.Add(L"acdbpolyfacemesh");
    console.answers = {handles({first, second}), L""};
    EXPECT_EQ(SelectEntitiesOfClass(prompt, 0, &lower, &ids), 0);
    EXPECT_EQ(LastUtilityErrorText(), CString(L"No valid objects selected"));
    EXPECT_NE(console.shown.find(L"2 object(s) were filtered out"), std::wstring::npos);

    console.answers = {L"^C"};
    EXPECT_EQ(SelectEntitiesOfClass(prompt, 0, &filter, &ids), 0);
    EXPECT_EQ(LastUtilityErrorText(), CString(L"No entities selected"));
    console.answers = {};
    CString none;
    EXPECT_EQ(SelectEntities(none, 0, &ids), 0);
    EXPECT_NE(console.shown.find(L"Select objects: "), std::wstring::npos);

    // Ids already held count: the call succeeds without new ones.
    ids.append(point);
    console.answers = {handles({line}), L""};
    EXPECT_EQ(SelectEntitiesOfClass(prompt, 0, &filter, &ids), 1);
    EXPECT_EQ(ids.length(), 1);
}

TEST_F(UtilitySelectionTest, SelectAllEmptiesTheListAndPointsAppend) {
    AcArray<AcDbObjectId> ids;
    ids.append(AcDbObjectId());
    ASSERT_EQ(SelectAll(&ids), 1);
    EXPECT_EQ(ids.length(), 4);
    EXPECT_EQ(ids[0], first);

    AcArray<AcGePoint3d> points;
    points.append(AcGePoint3d(9, 9, 9));
    console.answers = {L"ALL", L""};
    ASSERT_EQ(SelectPoints(&points), 1);
    ASSERT_EQ(points.length(), 2);
    EXPECT_EQ(points[1], AcGePoint3d(4, 5, 6));
    EXPECT_NE(console.shown.find(L"Select points: "), std::wstring::npos);
}

TEST_F(UtilitySelectionTest, PickOfClassAsksAgainUntilAListedClass) {
    console.answers = {L"", handleText(line), handleText(second)};
    CString prompt;
    AcDbObjectId picked;
    ASSERT_EQ(PickEntityOfClass(prompt, 1, &filter, picked), 1);
    EXPECT_EQ(picked, second);
    EXPECT_NE(console.shown.find(L"Select an object:"), std::wstring::npos);
    EXPECT_NE(console.shown.find(L"\nObject not selected\n"), std::wstring::npos);
    EXPECT_NE(console.shown.find(L"\nObject was filtered out\n"), std::wstring::npos);
    EXPECT_TRUE(highlighted(second));
    EXPECT_FALSE(highlighted(line));

    console.answers = {L"*Cancel*"};
    EXPECT_EQ(PickEntityOfClass(prompt, 0, CString(L"AcDbLine"), picked), 0);
    EXPECT_EQ(LastUtilityErrorText(), CString(L"Object selection cancelled"));
    // Highlight flag 2 highlights in selections but not in picks.
    console.answers = {handleText(point)};
    ASSERT_EQ(PickEntity(prompt, 2, picked), 1);
    EXPECT_FALSE(highlighted(point));
}

} // namespace
