// The options dialog and KVOptions on an in-memory host: the plug-in's code
// is linked into this program, so the dialog template is this program's.
#include <cmath>
#include <limits>

#include "TVKGUI.h"
#include "acedads.h"
#include "kvmodule.h"
#include "testhost.h"
#include "options_dialog.h"
#include "shell.h"

namespace {

const wchar_t* const Key = L"Software\\Tenvik\\Kelvane for AutoCAD";
const double Absent = -999;

struct Stored {
    int result;
    double facetres;
    int limit;
};

void Store(const Stored& s) {
    TVKRegistry registry;
    registry.SetKey(Key, 1);
    registry.WriteInt(L"Result", s.result);
    registry.WriteFloat(L"Facetres", s.facetres);
    registry.WriteInt(L"Limit", s.limit);
}

Stored Read() {
    TVKRegistry registry;
    registry.SetKey(Key, 1);
    return {registry.ReadInt(L"Result", static_cast<int>(Absent)), registry.ReadFloat(L"Facetres", Absent),
            registry.ReadInt(L"Limit", static_cast<int>(Absent))};
}

void SetFacetres(double value) {
    resbuf buffer{};
    buffer.restype = RTREAL;
    buffer.resval.rreal = value;
    ASSERT_EQ(RTNORM, acedSetVar(L"FACETRES", &buffer));
}

const wchar_t* const Either = L"(o) Either mesh or solid, whichever is selected first";
const wchar_t* const Message = L"(o) Display an error message and cancel the command";

} // namespace

using OptionsDialog = HostTest;

TEST_F(OptionsDialog, EmptyStoreOpensOnTheDefaultsAndTheCurrentFacetres) {
    SetFacetres(2.5); // (2.5 - 0.01) / 9.99 * 100 = 24.9...
    OptionsCommand(); // no input: the form cancels
    EXPECT_TRUE(Shows(L"\n== Kelvane for AutoCAD Options ==\n")) << console.shown;
    EXPECT_TRUE(Shows(Either));
    EXPECT_TRUE(Shows(Message));
    EXPECT_TRUE(Shows(L"Resolution of mesh created from solid = 24 (0 to 100)"));
    int selected = 0;
    for (size_t at = console.shown.find(L"(o) "); at != std::wstring::npos;
         at = console.shown.find(L"(o) ", at + 1))
        ++selected;
    EXPECT_EQ(2, selected);
    EXPECT_TRUE(Shows(L"*Cancel*"));
    EXPECT_EQ(Absent, Read().facetres); // nothing written
}

TEST_F(OptionsDialog, OkStoresAllThreeValues) {
    struct Case {
        const char* name;
        std::initializer_list<const wchar_t*> answers;
        Stored before; // result -1: an empty store
        Stored after;
    };
    const double opened4 = 4 / 100.0 * 9.99 + 0.01;
    const Case cases[] = {
        {"untouched after a stored 0.5", {L"OK"}, {1, 0.5, 2}, {1, 0.4096, 2}},
        {"untouched on an empty store (FACETRES 0.5)", {L""}, {-1, 0, 0}, {2, opened4, 0}},
        {"position 0", {L"Resolution = 0", L"ok"}, {-1, 0, 0}, {2, 0.01, 0}},
        {"position 100", {L"resolution=100", L"OK"}, {-1, 0, 0}, {2, 10.0, 0}},
        {"beyond the end clamps", {L"203 = 250", L"OK"}, {-1, 0, 0}, {2, 10.0, 0}},
        {"below the start clamps", {L"Res = -5", L"OK"}, {-1, 0, 0}, {2, 0.01, 0}},
        {"both groups changed", {L"Solid", L"Export", L"Resolution = 50", L"OK"}, {-1, 0, 0}, {0, 5.005, 2}},
        {"by id and the last choice counts",
         {L"201", L"Explode", L"206", L"Display", L"Ok"},
         {-1, 0, 0},
         {1, opened4, 0}},
        {"stored outside 0 to 2 gives -1", {L"OK"}, {7, 20.0, -3}, {-1, 10.0, -1}},
        {"stored below 0.01 opens at 0", {L"OK"}, {0, 0.001, 1}, {0, 0.01, 1}},
        {"stored far beyond an int's range opens at 100", {L"OK"}, {0, 1e12, 1}, {0, 10.0, 1}},
        {"stored far below opens at 0", {L"OK"}, {0, -1e12, 1}, {0, 0.01, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(folder() / "registry.reg");
        if (c.before.result != -1) Store(c.before);
        console.answers.assign(c.answers.begin(), c.answers.end());
        OptionsCommand();
        const Stored stored = Read();
        EXPECT_EQ(c.after.result, stored.result);
        EXPECT_EQ(c.after.facetres, stored.facetres); // exactly: the mapping's order of operations matters
        EXPECT_EQ(c.after.limit, stored.limit);
        EXPECT_TRUE(console.answers.empty()) << kvwin32::ToUtf8(console.shown);
    }
}

TEST_F(OptionsDialog, CancelAfterChangesLeavesTheStore) {
    const Stored before{1, 3.3, 2};
    for (const wchar_t* cancel : {L"Cancel", L"^C", L"c"}) {
        Store(before);
        console.answers = {L"Solid", L"Resolution = 90", L"Display", cancel};
        OptionsCommand();
        const Stored after = Read();
        EXPECT_EQ(before.result, after.result);
        EXPECT_EQ(before.facetres, after.facetres);
        EXPECT_EQ(before.limit, after.limit);
    }
    // The end of input cancels too.
    console.answers = {L"Mesh", L"Resolution = 10"};
    OptionsCommand();
    EXPECT_EQ(before.facetres, Read().facetres);
}

TEST_F(OptionsDialog, UnclearAnswersAreAskedAgain) {
    Answer({L"Ex", L"Quality = 3", L"Resolution = many", L"Nothing", L"?", L"Explode", L"OK"});
    OptionsCommand();
    EXPECT_TRUE(Shows(L"\"Ex\" names more than one option.\n"));
    EXPECT_TRUE(Shows(L"No single setting is named \"Quality\".\n"));
    EXPECT_TRUE(Shows(L"Please give a whole number after \"=\".\n"));
    EXPECT_TRUE(Shows(L"No option or button is called \"Nothing\".\n"));
    EXPECT_EQ(1, Read().limit);
}

TEST(TrackbarMapping, PositionsRoundTripExceptTheKnownOnes) {
    const struct {
        int position;
        double facetres;
        int reopened;
    } table[] = {{0, 0.01, 0}, {4, 0.4096, 4}, {29, 2.9071, 28}, {50, 5.005, 50}, {100, 10.0, 100}};
    for (const auto& row : table) {
        EXPECT_NEAR(row.facetres, PositionToFacetres(row.position), 1e-12) << row.position;
        EXPECT_EQ(row.reopened, FacetresToPosition(PositionToFacetres(row.position))) << row.position;
    }
    EXPECT_EQ(0.01, PositionToFacetres(0));
    EXPECT_EQ(10.0, PositionToFacetres(100));
    EXPECT_EQ(4, FacetresToPosition(0.5));
    EXPECT_EQ(0.4096, PositionToFacetres(4));
    // Whatever the registry holds maps to a defined position.
    EXPECT_EQ(0, FacetresToPosition(std::nan("")));
    EXPECT_EQ(std::numeric_limits<int>::max(), FacetresToPosition(1e300));
    EXPECT_EQ(std::numeric_limits<int>::min(), FacetresToPosition(-1e300));

    std::vector<int> lower;
    for (int position = 0; position <= 100; ++position) {
        const int reopened = FacetresToPosition(PositionToFacetres(position));
        if (reopened != position) {
            EXPECT_EQ(position - 1, reopened);
            lower.push_back(position);
        }
    }
    EXPECT_EQ((std::vector<int>{29, 41, 45, 57, 58, 82, 90, 95}), lower);
}

TEST_F(OptionsDialog, SavedPositionReopensWhereTheMappingPutsIt) {
    Answer({L"Resolution = 29", L"OK"});
    OptionsCommand();
    EXPECT_EQ(PositionToFacetres(29), Read().facetres);
    console.shown.clear();
    OptionsCommand();
    EXPECT_TRUE(Shows(L"Resolution of mesh created from solid = 28 (0 to 100)"))
        << kvwin32::ToUtf8(console.shown);
}

TEST_F(OptionsDialog, MembersFollowTheExchange) {
    Store({0, 5.005, 1});
    CKelvaneOptionsDlg dialog(CWnd::FromHandle(adsw_acadMainWnd()));
    EXPECT_EQ(0.5, dialog.m_dFacetres);
    EXPECT_EQ(-1, dialog.m_nResult);
    EXPECT_EQ(0, dialog.m_nResolution);
    EXPECT_EQ(-1, dialog.m_nLimit);
    Answer({L"Either", L"OK"});
    EXPECT_EQ(IDOK, dialog.DoModal());
    EXPECT_EQ(2, dialog.m_nResult);
    EXPECT_EQ(50, dialog.m_nResolution);
    EXPECT_EQ(5.005, dialog.m_dFacetres);
    EXPECT_EQ(1, dialog.m_nLimit);
    EXPECT_EQ(nullptr, dialog.m_ctlResolution.GetSafeHwnd()); // the window went with the dialog
    EXPECT_EQ(CDialog::GetThisMessageMap(), dialog.GetMessageMap()->pfnGetBaseMap());
    EXPECT_EQ(nullptr, dialog.GetMessageMap()->lpEntries[0].pfn);
}

TEST_F(OptionsDialog, TemplateTheResourceModuleLacksIsAnError) {
    // The Win32 stand-in's library holds no dialogs; nothing in MFC's chain does either.
    const HMODULE library = GetModuleHandleW(L"libwin32.so");
    ASSERT_NE(nullptr, library);
    acDocManagerPtr()->pushResourceHandle(library);
    CKelvaneOptionsDlg dialog(nullptr);
    EXPECT_EQ(-1, dialog.DoModal());
    acDocManagerPtr()->popResourceHandle();
    EXPECT_TRUE(Shows(L"Dialog 201 cannot be shown: the resource modules hold no dialog template 201."))
        << kvwin32::ToUtf8(console.shown);
    EXPECT_EQ(nullptr, FindResourceW(library, MAKEINTRESOURCEW(201), RT_DIALOG));
    EXPECT_EQ(static_cast<DWORD>(ERROR_RESOURCE_TYPE_NOT_FOUND), GetLastError());
    EXPECT_NE(nullptr, FindResourceW(nullptr, MAKEINTRESOURCEW(201), RT_DIALOG));
    EXPECT_EQ(nullptr, FindResourceW(nullptr, MAKEINTRESOURCEW(202), RT_DIALOG));
    EXPECT_EQ(static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND), GetLastError());
}

TEST_F(OptionsDialog, DamagedTemplatesAreRefusedNotRead) {
    const HMODULE damaged = LoadLibraryW(kvwin32::FromUtf8(KV_DAMAGED_MODULE).c_str());
    ASSERT_NE(nullptr, damaged) << kvwin32::ToUtf8(kvwin32::LastLoaderError());
    acDocManagerPtr()->pushResourceHandle(damaged);
    int refused = 0, shown = 0;
    std::vector<UINT> ids = {900, 901};
    for (UINT length = 0; length < 2000; length += 3)
        ids.push_back(1000 + length);
    for (const UINT id : ids) {
        if (!FindResourceW(damaged, MAKEINTRESOURCEW(id), RT_DIALOG)) continue;
        console.shown.clear();
        CDialog dialog(id);
        const INT_PTR result = dialog.DoModal();
        // A cut that falls after the last control still holds a whole template.
        if (result == -1) {
            EXPECT_TRUE(Shows(L"its template is damaged (expected ")) << id << kvwin32::ToUtf8(console.shown);
            ++refused;
        } else {
            EXPECT_EQ(IDCANCEL, result);
            ++shown;
        }
    }
    acDocManagerPtr()->popResourceHandle();
    EXPECT_GT(refused, 500);
    EXPECT_LE(shown, 1);
    FreeLibrary(damaged);
}
