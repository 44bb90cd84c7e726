#include "acedads.h"
#include "testhost.h"

namespace {

class SelectionTest : public HostTest {
  protected:
    void SetUp() override {
        HostTest::SetUp();
        line = append(new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0)));
        point = append(new AcDbPoint(AcGePoint3d(1, 2, 3)));
        face = append(new AcDbFace(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0), AcGePoint3d(0, 1, 0)));
    }

    std::vector<AcDbObjectId> contents(const ads_name set) {
        int32_t length = 0;
        EXPECT_EQ(acedSSLength(set, &length), RTNORM);
        std::vector<AcDbObjectId> ids;
        for (int32_t i = 0; i < length; ++i) {
            ads_name name;
            EXPECT_EQ(acedSSName(set, i, name), RTNORM);
            AcDbObjectId id;
            acdbGetObjectId(id, name);
            ids.push_back(id);
        }
        EXPECT_EQ(acedSSFree(set), RTNORM);
        return ids;
    }

    AcDbObjectId line, point, face;
};

TEST_F(SelectionTest, PromptedSelectionKeepsTheOrderTyped) {
    console.answers = {handleText(face) + L" " + handleText(line), L"zz " + handleText(face), L""};
    const ACHAR* prompts[2] = {L"Pick meshes: ", L"Remove objects"};
    ads_name set;
    ASSERT_EQ(acedSSGet(L":$", prompts, nullptr, nullptr, set), RTNORM);
    EXPECT_EQ(contents(set), (std::vector<AcDbObjectId>{face, line}));
    EXPECT_NE(console.shown.find(L"Pick meshes: "), std::wstring::npos);
    EXPECT_NE(console.shown.find(L"*Invalid selection*"), std::wstring::npos);
}

TEST_F(SelectionTest, AnswersAndTheirResults) {
    struct Case {
        std::deque<std::wstring> answers;
        int expected;
        size_t count;
    };
    const Case cases[] = {
        {{L"ALL", L""}, RTNORM, 3}, {{L"Last", L""}, RTNORM, 1}, {{L"ALL", L"R", L"L", L""}, RTNORM, 2},
        {{L""}, RTERROR, 0},        {{L"ALL", L"^C"}, RTCAN, 0}, {{L"ALL"}, RTCAN, 0}, // input ends: a cancel
    };
    for (const Case& c : cases) {
        console.answers = c.answers;
        console.shown.clear();
        ads_name set;
        const int rc = acedSSGet(nullptr, nullptr, nullptr, nullptr, set);
        EXPECT_EQ(rc, c.expected);
        EXPECT_NE(console.shown.find(L"Select objects: "), std::wstring::npos);
        if (rc == RTNORM) {
            EXPECT_EQ(contents(set).size(), c.count);
        }
    }
}

TEST_F(SelectionTest, AllModeWithATypeFilterAndErasedEntities) {
    resbuf filter{nullptr, 0, {}};
    wchar_t type[] = L"POINT";
    filter.resval.rstring = type;
    ads_name set;
    ASSERT_EQ(acedSSGet(L"A", nullptr, nullptr, &filter, set), RTNORM);
    EXPECT_EQ(contents(set), std::vector<AcDbObjectId>{point});
    ads_name name;
    acdbGetAdsName(name, point);
    ASSERT_EQ(acdbEntDel(name), RTNORM);
    EXPECT_EQ(acedSSGet(L"A", nullptr, nullptr, &filter, set), RTERROR);
    ASSERT_EQ(acedSSGet(L"A", nullptr, nullptr, nullptr, set), RTNORM);
    EXPECT_EQ(contents(set), (std::vector<AcDbObjectId>{line, face}));
}

TEST_F(SelectionTest, EntSelResults) {
    struct Case {
        std::wstring answer;
        int expected;
    };
    const Case cases[] = {{handleText(point), RTNORM}, {L"", RTERROR}, {L"FFFFFF", RTERROR}, {L"^C", RTCAN}};
    for (const Case& c : cases) {
        console.answers = {c.answer};
        ads_name name;
        ads_point at;
        EXPECT_EQ(acedEntSel(L"Select an object:", name, at), c.expected);
        if (c.expected == RTNORM) {
            AcDbObjectId id;
            acdbGetObjectId(id, name);
            EXPECT_EQ(id, point);
        }
    }
    console.answers.clear();
    ads_name name;
    ads_point at;
    EXPECT_EQ(acedEntSel(nullptr, name, at), RTCAN);
}

} // namespace
