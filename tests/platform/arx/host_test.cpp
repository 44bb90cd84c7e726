// The host runtime: command stack, system variables, host commands, menus,
// keyword input and the document manager.
#include <fstream>

#include "accmd.h"
#include "acdocman.h"
#include "acedads.h"
#include "afxwin.h"
#include "testhost.h"

namespace {

int calls = 0;
void CountCall() {
    ++calls;
}
void OtherCall() {}

std::wstring Wide(const std::filesystem::path& path) {
    return kvwin32::FromUtf8(path.string());
}

} // namespace

TEST_F(HostTest, CommandStackFindsEitherNameAndRefusesTakenOnes) {
    AcEdCommandStack* stack = acedRegCmds;
    ASSERT_NE(nullptr, stack);
    EXPECT_EQ(Acad::eOk, stack->addCommand(L"GROUP_A", L"_Mesh", L"Maille", ACRX_CMD_TRANSPARENT, CountCall));
    EXPECT_EQ(stack->lookupGlobalCmd(L"_MESH"), stack->lookupLocalCmd(L"maille"));
    ASSERT_NE(nullptr, stack->lookupCmd(L"_mesh", true));
    EXPECT_EQ(ACRX_CMD_TRANSPARENT, stack->lookupCmd(L"_mesh", true)->commandFlags());
    EXPECT_EQ(nullptr, stack->lookupLocalCmd(L"_Mesh"));

    // Another group cannot take either name, under either role.
    EXPECT_EQ(Acad::eDuplicateKey, stack->addCommand(L"GROUP_B", L"_Mesh", L"Other", 0, OtherCall));
    EXPECT_EQ(Acad::eDuplicateKey, stack->addCommand(L"GROUP_B", L"_Other", L"MAILLE", 0, OtherCall));
    EXPECT_EQ(Acad::eInvalidInput, stack->addCommand(L"GROUP_B", L"two words", nullptr, 0, OtherCall));
    EXPECT_EQ(Acad::eInvalidInput, stack->addCommand(L"GROUP_B", L"_None", nullptr, 0, nullptr));

    EXPECT_EQ(Acad::eKeyNotFound, stack->removeCmd(L"GROUP_B", L"_Mesh"));
    EXPECT_EQ(RTNORM, kvhost::RunCommandLine(L"maille"));
    EXPECT_EQ(RTNORM, kvhost::RunCommandLine(L"_MESH"));
    EXPECT_EQ(2, calls);
    EXPECT_EQ(Acad::eOk, stack->removeCmd(L"group_a", L"_mesh"));
    EXPECT_EQ(nullptr, stack->lookupLocalCmd(L"Maille"));
    EXPECT_EQ(RTERROR, kvhost::RunCommandLine(L"Maille"));
    EXPECT_NE(std::wstring::npos, console.shown.find(L"Unknown command \"MAILLE\".  Press F1 for help.\n"));
}

TEST_F(HostTest, SystemVariablesKeepTheirKindAndRange) {
    resbuf value{};
    ASSERT_EQ(RTNORM, acedGetVar(L"facetres", &value));
    EXPECT_EQ(RTREAL, value.restype);
    EXPECT_DOUBLE_EQ(0.5, value.resval.rreal);

    resbuf* version = acutNewRb(RTSTR);
    ASSERT_EQ(RTNORM, acedGetVar(L"_VERNUM", version));
    EXPECT_EQ(L'D', version->resval.rstring[0]);
    acutRelRb(version);

    struct Case {
        const wchar_t* name;
        short kind;
        double real;
        int expected;
    };
    const Case cases[] = {
        {L"FACETRES", RTREAL, 10.0, RTNORM}, {L"FACETRES", RTREAL, 0.01, RTNORM},
        {L"FACETRES", RTREAL, 10.5, RTREJ},  {L"FACETRES", RTREAL, 0.001, RTREJ},
        {L"FACETRES", RTSHORT, 3, RTNORM},   {L"CMDECHO", RTSHORT, 2, RTREJ},
        {L"NOSUCHVAR", RTREAL, 1.0, RTREJ},
    };
    for (const Case& c : cases) {
        resbuf set{};
        set.restype = c.kind;
        if (c.kind == RTREAL)
            set.resval.rreal = c.real;
        else
            set.resval.rint = static_cast<short>(c.real);
        EXPECT_EQ(c.expected, acedSetVar(c.name, &set)) << c.name << " " << c.real;
    }
    ASSERT_EQ(RTNORM, acedGetVar(L"FACETRES", &value));
    EXPECT_DOUBLE_EQ(3.0, value.resval.rreal);

    resbuf text{};
    text.restype = RTSTR;
    text.resval.rstring = const_cast<ACHAR*>(L"E.0");
    EXPECT_EQ(RTREJ, acedSetVar(L"_VERNUM", &text)); // read-only for programs
    std::wstring error;
    EXPECT_TRUE(kvhost::SetSysVarFromText(L"_vernum", L"E.0", error)); // but not for the host's start-up
    EXPECT_FALSE(kvhost::SetSysVarFromText(L"FACETRES", L"20", error));
    EXPECT_EQ(L"Value must be between 0.01 and 10.", error);
    EXPECT_FALSE(kvhost::SetSysVarFromText(L"FACETRES", L"half", error));
    EXPECT_FALSE(kvhost::SetSysVarFromText(L"NOSUCH", L"1", error));
}

TEST_F(HostTest, EachSessionStartsFromTheDefaults) {
    std::wstring error;
    ASSERT_TRUE(kvhost::SetSysVarFromText(L"FACETRES", L"4", error));
    acedRegCmds->addCommand(L"G", L"_Leftover", nullptr, 0, OtherCall);
    const std::wstring oldTemp = kvhost::TempFolder();
    kvhost::StartSession();
    resbuf value{};
    acedGetVar(L"FACETRES", &value);
    EXPECT_DOUBLE_EQ(0.5, value.resval.rreal);
    EXPECT_EQ(nullptr, acedRegCmds->lookupGlobalCmd(L"_Leftover"));
    EXPECT_FALSE(std::filesystem::exists(oldTemp));
    EXPECT_TRUE(std::filesystem::exists(kvhost::TempFolder()));
}

TEST_F(HostTest, MenuLoadReadsTheGroupAndReportsBadFiles) {
    const std::filesystem::path menu = folder() / "Test Menu.mnu";
    std::ofstream(menu)
        << "// comment\n***MENUGROUP=Sample\n***POP3\n**SAMPLE\nID_T [&Sample]\nID_A [&Act]^C^C_ACT\n"
           "***TOOLBARS\nanything at all\n";
    EXPECT_EQ(RTNORM, acedCommand(RTSTR, L"_menuload", RTSTR, Wide(menu).c_str(), RTNONE));
    EXPECT_TRUE(kvhost::IsMenuGroupLoaded(L"SAMPLE"));
    EXPECT_EQ(RTNORM, acedMenuCmd(L"P10=+Sample.pop3"));
    EXPECT_EQ(RTNORM, acedMenuCmd(L"P1=+sample.SAMPLE")); // by alias; it moves rather than doubles
    EXPECT_EQ(std::vector<std::wstring>{L"Sample.POP3"}, kvhost::MenuBar());
    EXPECT_EQ(RTERROR, acedMenuCmd(L"P2=+Sample.pop9"));
    EXPECT_EQ(RTERROR, acedMenuCmd(L"garbage"));
    EXPECT_EQ(RTNORM, acedMenuCmd(L"P1=-"));
    EXPECT_TRUE(kvhost::MenuBar().empty());

    console.shown.clear();
    EXPECT_EQ(RTERROR, acedCommand(RTSTR, L"_menuload", RTSTR, L"/no/such/file.mnu", RTNONE));
    EXPECT_NE(std::wstring::npos, console.shown.find(L"Unable to open menu file /no/such/file.mnu."));
    const std::filesystem::path bad = folder() / "bad.mnu";
    std::ofstream(bad) << "***MENUGROUP=Bad\n***POP1\nID_X no brackets here\n";
    console.shown.clear();
    EXPECT_EQ(RTERROR, acedCommand(RTSTR, L"_menuload", RTSTR, Wide(bad).c_str(), RTNONE));
    EXPECT_NE(
        std::wstring::npos,
        console.shown.find(Wide(bad) + L", line 3: expected a menu item with its label in [brackets]."));
    EXPECT_FALSE(kvhost::IsMenuGroupLoaded(L"Bad"));
}

TEST_F(HostTest, HostCommandsOtherThanMenuLoadAndZoomFailVisibly) {
    EXPECT_EQ(RTNORM, acedCommand(RTSTR, L"_zoom", RTSTR, L"_extents", RTNONE));
    EXPECT_EQ(RTERROR, acedCommand(RTSTR, L"_zoom", RTSTR, L"_window", RTNONE));
    console.shown.clear();
    EXPECT_EQ(RTERROR, acedCommand(RTSTR, L"_nosuchcommand", RTNONE));
    EXPECT_EQ(L"Unknown command \"_NOSUCHCOMMAND\".  Press F1 for help.\n", console.shown);
    EXPECT_EQ(RTERROR, acedCommand(RTENAME, nullptr, RTNONE));
}

TEST_F(HostTest, HostCommandsCanBeAdded) {
    std::vector<std::wstring> received;
    kvhost::RegisterHostCommand(L"Echo2", [&](kvhost::CommandInput& input) -> int {
        for (int i = 0; i < 2; ++i) {
            std::wstring value;
            const int rc = input.next(L"Value: ", value);
            if (rc != RTNORM) return rc;
            received.push_back(value);
        }
        return RTNORM;
    });
    console.answers = {L"typed"};
    EXPECT_EQ(RTNORM,
              acedCommand(RTSTR, L"_echo2", RTSTR, L"given", RTNONE)); // the rest from the command line
    EXPECT_EQ((std::vector<std::wstring>{L"given", L"typed"}), received);
    console.answers = {L"^C"};
    EXPECT_EQ(RTCAN, kvhost::RunCommandLine(L"ECHO2"));
}

TEST_F(HostTest, KeywordInputMatchesAbbreviationsAndCancels) {
    struct Case {
        const wchar_t* keywords;
        std::deque<std::wstring> answers;
        int expected;
        const wchar_t* result;
    };
    const Case cases[] = {
        {L"Yes No", {L"y"}, RTNORM, L"Yes"},
        {L"Yes No", {L"NO"}, RTNORM, L"No"},
        {L"Yes No", {L""}, RTNONE, L""},
        {L"Yes No", {L"^C"}, RTCAN, L""},
        {L"Yes No", {}, RTCAN, L""},
        {L"Yes No", {L"maybe", L"ye"}, RTNORM, L"Yes"},
        {L"Solid Mesh Either", {L"me"}, RTNORM, L"Mesh"},
        {L"eXit Undo", {L"x"}, RTNORM, L"eXit"},
        {L"Oui Non _ Yes No", {L"_no"}, RTNORM, L"No"},
        {L"Oui Non _ Yes No", {L"o"}, RTNORM, L"Yes"},
    };
    for (const Case& c : cases) {
        console.answers = c.answers;
        ACHAR result[20] = {};
        ASSERT_EQ(RTNORM, acedInitGet(0, c.keywords));
        EXPECT_EQ(c.expected, acedGetKword(L"Choose: ", result)) << c.keywords;
        if (c.expected == RTNORM) {
            EXPECT_STREQ(c.result, result) << c.keywords;
        }
    }
    EXPECT_NE(std::wstring::npos, console.shown.find(L"Invalid option keyword."));
}

TEST_F(HostTest, DocumentManagerTellsReactorsAndRestoresResourceHandles) {
    struct Watcher : AcApDocManagerReactor {
        int destroyed = 0;
        void documentToBeDestroyed(AcApDocument*) override { ++destroyed; }
    } watcher;
    AcApDocManager* manager = acDocManagerPtr();
    ASSERT_NE(nullptr, manager);
    ASSERT_NE(nullptr, manager->curDocument());
    manager->addReactor(&watcher);
    manager->addReactor(&watcher);
    auto* module = reinterpret_cast<HINSTANCE>(0x4000);
    const HINSTANCE before = AfxGetResourceHandle();
    manager->pushResourceHandle(module);
    EXPECT_EQ(module, AfxGetResourceHandle());
    manager->popResourceHandle();
    EXPECT_EQ(before, AfxGetResourceHandle());
    kvhost::StartSession(); // closes the drawing, opens a new one
    EXPECT_EQ(1, watcher.destroyed);
    manager->removeReactor(&watcher);
    kvhost::CloseDocumentManager();
    EXPECT_EQ(nullptr, acDocManagerPtr());
    EXPECT_EQ(-1, kvhost::DocumentReactorCount());
    kvhost::StartSession();
    EXPECT_NE(nullptr, acDocManagerPtr());
}

TEST_F(HostTest, SessionHooksFollowTheSession) {
    std::vector<std::wstring> events;
    const int hooks = kvhost::RegisterSessionHooks(
        [&] { events.push_back(L"started " + std::to_wstring(acDocManagerPtr()->documentCount())); },
        [&] { events.push_back(L"ending " + std::to_wstring(acDocManagerPtr()->documentCount())); });
    kvhost::StartSession();
    EXPECT_EQ((std::vector<std::wstring>{L"ending 1", L"started 1"}), events);
    kvhost::EndSession();
    kvhost::EndSession(); // a second end has nothing to end
    EXPECT_EQ(3u, events.size());
    kvhost::UnregisterSessionHooks(hooks);
    kvhost::StartSession();
    EXPECT_EQ(3u, events.size());
}
