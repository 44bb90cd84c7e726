// Keyword prompts on the host's keyword input: the prompt texts, what the
// host hands back for abbreviations, Enter with and without a default, and
// a cancel.
#include "kvhost.h"
#include "testhost.h"
#include "utilities.h"

namespace {

class KeywordPromptTest : public HostTest {};

TEST_F(KeywordPromptTest, YesNoShowsTheValueAsDefault) {
    struct Case {
        int value;
        const wchar_t* typed; // null: the input ends (a cancel)
        int result, after;
        const wchar_t* shown;
    };
    const Case cases[] = {
        {5, L"", 1, 5, L"Keep it? [Yes/No] <Yes>: "}, // Enter keeps the value as it was
        {0, L"", 1, 0, L"Keep it? [Yes/No] <No>: "},      {1, L"n", 1, 0, L"Keep it? [Yes/No] <Yes>: "},
        {0, L"YES", 1, 1, L"Keep it? [Yes/No] <No>: "},   {0, L"^C", 0, 0, L"Keep it? [Yes/No] <No>: "},
        {7, nullptr, 0, 7, L"Keep it? [Yes/No] <Yes>: "},
    };
    for (const Case& c : cases) {
        console.shown.clear();
        console.answers.clear();
        if (c.typed) console.answers.push_back(c.typed);
        int value = c.value;
        EXPECT_EQ(GetYesNo(L"Keep it?", value), c.result) << (c.typed ? c.typed : L"(end)");
        EXPECT_EQ(value, c.after) << (c.typed ? c.typed : L"(end)");
        EXPECT_EQ(console.shown.rfind(c.shown, 0), 0u) << console.shown;
    }
}

TEST_F(KeywordPromptTest, InvalidInputIsAskedAgain) {
    console.answers = {L"maybe", L"no"};
    int value = 1;
    EXPECT_EQ(GetYesNo(L"Keep it?", value), 1);
    EXPECT_EQ(value, 0);
    EXPECT_NE(console.shown.find(L"Invalid option keyword."), std::wstring::npos);
}

TEST_F(KeywordPromptTest, KeywordPromptTextsAndAnswers) {
    struct Case {
        const wchar_t* keywords;
        const wchar_t* defaultKeyword;
        const wchar_t* typed;
        int result;
        const wchar_t* answer; // what the answer holds afterwards
        const wchar_t* shown;
    };
    const Case cases[] = {
        {L"Mesh Solid", L"", L"s", 1, L"Solid", L"Result [Mesh/Solid] : "},
        {L"Mesh Solid", L"", L"", 0, L"(unchanged)", L"Result [Mesh/Solid] : "},
        {L"Mesh Solid", L"Mesh", L"", 1, L"Mesh", L"Result [Mesh/Solid] <Mesh>: "},
        // The default need not be one of the keywords.
        {L"Mesh Solid", L"Both", L"", 1, L"Both", L"Result [Mesh/Solid] <Both>: "},
        {L"eXit Explode", L"", L"x", 1, L"eXit", L"Result [eXit/Explode] : "},
        {L"eXit Explode", L"", L"EXPL", 1, L"Explode", L"Result [eXit/Explode] : "},
        {L"Mesh  Solid", L"", L"m", 1, L"Mesh", L"Result [Mesh//Solid] : "},
        {L"Mesh Solid", L"Mesh", L"^C", 0, L"(unchanged)", L"Result [Mesh/Solid] <Mesh>: "},
    };
    for (const Case& c : cases) {
        console.shown.clear();
        console.answers = {c.typed};
        CString answer = L"(unchanged)";
        EXPECT_EQ(GetKeyword(L"Result", c.keywords, answer, c.defaultKeyword), c.result) << c.typed;
        EXPECT_EQ(answer, CString(c.answer)) << c.typed;
        EXPECT_EQ(console.shown.rfind(c.shown, 0), 0u) << console.shown;
    }
}

} // namespace
