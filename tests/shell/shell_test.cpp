// The plug-in shell, called directly on an in-memory host.
#include <fstream>

#include "TVKGUI.h"
#include "acedads.h"
#include "shell.h"
#include "testhost.h"

namespace {

void SetVernum(const wchar_t* value) {
    std::wstring error;
    ASSERT_TRUE(kvhost::SetSysVarFromText(L"_VERNUM", value, error));
}

// The host's own variable table cannot lose _VERNUM, so an unreadable one is
// a variable of another kind under that name.
void MakeVernumUnreadable() {
    kvhost::RegisterSysVar(L"_VERNUM", RTREAL, true, L"18");
}

} // namespace

class ShellTest : public HostTest {
  protected:
    void TearDown() override {
        kvhost::RegisterSysVar(L"_VERNUM", RTSTR, true, L"D.215.0.0");
        HostTest::TearDown();
    }
};

TEST_F(ShellTest, TitleNamesTheHostRelease) {
    struct Case {
        const wchar_t* vernum;
        int index;
        const wchar_t* title;
    };
    const Case cases[] = {
        {L"D.215.0.0", 10, L"Kelvane for AutoCAD 2010 version 1.0"},
        {L"E.1", 11, L"Kelvane for AutoCAD 2011 version 1.0"},
        {L"T", 1, L"Kelvane for AutoCAD 2000 version 1.0"},
        {L"K.0", 3, L"Kelvane for AutoCAD 2002 version 1.0"},
        {L"F.0", 12, L"Kelvane for AutoCAD 2012 version 1.0"},
        {L"G.0", 0, L"Kelvane for AutoCAD ???? version 1.0"},
        {L"d.215", 0, L"Kelvane for AutoCAD ???? version 1.0"},
        {L"", 0, L"Kelvane for AutoCAD ???? version 1.0"},
    };
    for (const Case& c : cases) {
        SetVernum(c.vernum);
        EXPECT_EQ(c.index, GetHostVersionIndex()) << c.vernum;
        BuildTitle();
        EXPECT_STREQ(c.title, ApplicationTitle) << c.vernum;
    }
    MakeVernumUnreadable();
    EXPECT_EQ(0, GetHostVersionIndex());
}

TEST_F(ShellTest, CheckHostVersionWarnsWithTheExpectedReleasesName) {
    SetVernum(L"D.215.0.0");
    EXPECT_EQ(1, CheckHostVersion(10));
    EXPECT_TRUE(console.shown.empty());
    SetVernum(L"E.0");
    EXPECT_EQ(0, CheckHostVersion(10));
    EXPECT_EQ(L"\n** Incompatible AutoCAD Version (Warning) **\n"
              L"This plug-in is designed to work with AutoCAD 2010 based products only\n[OK]\n",
              console.shown);
}

TEST_F(ShellTest, AboutShowsTheTitle) {
    AboutCommand();
    EXPECT_EQ(L"\n** About (Information) **\nKelvane for AutoCAD 2010 version 1.0\n[OK]\n", console.shown);
}

TEST_F(ShellTest, LoadSettingsTakesDefaultsAndStoredValuesAsTheyAre) {
    ResultSetting = 9;
    FacetresSetting = 9;
    LimitSetting = 9;
    LoadSettings();
    EXPECT_EQ(2, ResultSetting);
    EXPECT_DOUBLE_EQ(0.5, FacetresSetting);
    EXPECT_EQ(0, LimitSetting);

    struct Stored {
        int result;
        double facetres;
        int limit;
    };
    const Stored cases[] = {{0, 0.01, 1}, {1, 10, 2}, {7, 25.5, -1}, {-1, 0.001, 3}};
    for (const Stored& s : cases) {
        TVKRegistry registry;
        registry.SetKey(L"Software\\Tenvik\\Kelvane for AutoCAD", 1);
        registry.WriteInt(L"Result", s.result);
        registry.WriteFloat(L"Facetres", s.facetres);
        registry.WriteInt(L"Limit", s.limit);
        LoadSettings();
        EXPECT_EQ(s.result, ResultSetting);
        EXPECT_DOUBLE_EQ(s.facetres, FacetresSetting);
        EXPECT_EQ(s.limit, LimitSetting);
    }
}

TEST_F(ShellTest, EntryPointHandsOnlyKnownMessagesToTheApplication) {
    const int before = kvhost::InterfaceLibraryInitCount();
    for (int message : {0, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 3, 4, 5})
        EXPECT_EQ(AcRx::kRetOK, acrxEntryPoint(static_cast<AcRx::AppMsgCode>(message), nullptr)) << message;
    for (int message : {16, 17, -1, 1000})
        EXPECT_EQ(0, acrxEntryPoint(static_cast<AcRx::AppMsgCode>(message), nullptr)) << message;
    EXPECT_EQ(nullptr, acedRegCmds->lookupLocalCmd(L"KVAbout"));
    EXPECT_TRUE(kvhost::MenuBar().empty());
    EXPECT_EQ(before, kvhost::InterfaceLibraryInitCount());
    EXPECT_EQ(ACRX_API_VERSION, acrxGetApiVersion());
}

TEST_F(ShellTest, LoadMessageSucceedsEvenWhenEveryCommandIsTaken) {
    for (const wchar_t* name :
         {L"KVUnion", L"KVSubtract", L"KVIntersect", L"KVHelp", L"KVAbout", L"KVOptions"})
        ASSERT_EQ(Acad::eOk,
                  acedRegCmds->addCommand(L"OTHER_APP", (std::wstring(L"_") + name).c_str(), name, 0, [] {}));
    EXPECT_EQ(AcRx::kRetOK, acrxEntryPoint(AcRx::kInitAppMsg, nullptr));
    EXPECT_EQ(std::wstring(L"OTHER_APP"), acedRegCmds->lookupLocalCmd(L"KVAbout")->groupName());
    EXPECT_EQ(AcRx::kRetOK, acrxEntryPoint(AcRx::kUnloadAppMsg, nullptr));
    EXPECT_NE(nullptr, acedRegCmds->lookupLocalCmd(L"KVAbout")); // removal is by group and global name
}

TEST_F(ShellTest, DllMainAttachesTheExtensionModuleOnce) {
    auto* first = reinterpret_cast<HINSTANCE>(0x5000);
    auto* second = reinterpret_cast<HINSTANCE>(0x6000);
    const int inits = kvhost::InterfaceLibraryInitCount();
    ASSERT_EQ(TRUE, DllMain(first, DLL_PROCESS_ATTACH, nullptr));
    EXPECT_EQ(first, ModuleInstance);
    EXPECT_EQ(1, ExtensionModule.attached);
    EXPECT_EQ(first, ExtensionModule.resourceHandle);
    EXPECT_EQ(1u, AfxDynLinkLibraries().size());
    // A second attach only replaces the instance and initialises the interface library again.
    ASSERT_EQ(TRUE, DllMain(second, DLL_PROCESS_ATTACH, nullptr));
    EXPECT_EQ(second, ModuleInstance);
    EXPECT_EQ(first, ExtensionModule.resourceHandle);
    EXPECT_EQ(1u, AfxDynLinkLibraries().size());
    EXPECT_EQ(inits + 2, kvhost::InterfaceLibraryInitCount());
    EXPECT_EQ(TRUE, DllMain(second, DLL_THREAD_ATTACH, nullptr));
    ASSERT_EQ(TRUE, DllMain(second, DLL_PROCESS_DETACH, nullptr));
    EXPECT_EQ(0, ExtensionModule.attached);
    EXPECT_TRUE(AfxDynLinkLibraries().empty());
    // Detaching again while not attached does nothing.
    EXPECT_EQ(TRUE, DllMain(second, DLL_PROCESS_DETACH, nullptr));
    // With a null instance MFC refuses the module; it still loads.
    ASSERT_EQ(TRUE, DllMain(nullptr, DLL_PROCESS_ATTACH, nullptr));
    EXPECT_EQ(0, ExtensionModule.attached);
    EXPECT_TRUE(AfxDynLinkLibraries().empty());
    EXPECT_EQ(inits + 3, kvhost::InterfaceLibraryInitCount());
}

TEST_F(ShellTest, ApplicationObjectStartsWithItsInitialValues) {
    EXPECT_TRUE(ApplicationObject.IsUnlocked());
    EXPECT_TRUE(ApplicationObject.IsMDIAware());
    EXPECT_EQ(1, kvhost::DocumentReactorCount()); // the data manager, since static initialisation
}

TEST_F(ShellTest, BooleanTableFunctionsBuildTheTitleBeforeTheirBodies) {
    SetVernum(L"E.206.0.0");
    for (auto command : {CKelvaneApp::CmdUnion, CKelvaneApp::CmdSubtract, CKelvaneApp::CmdIntersect}) {
        ApplicationTitle[0] = L'\0';
        command();
        EXPECT_STREQ(L"Kelvane for AutoCAD 2011 version 1.0", ApplicationTitle);
    }
}
