// The Win32 stand-in: wide formatting, paths, the environment, temporary
// files, file search, ShellExecute, message boxes and the console's answers.
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>

#include "afxwin.h"
#include "kvconsole.h"
#include "kvformat.h"
#include "testhost.h"
#include "windows.h"

namespace {

void WriteFile(const std::filesystem::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

} // namespace

TEST(WideFormat, FollowsThePlatformsRules) {
    struct Case {
        std::wstring expected;
        CString actual;
    };
    auto f = [](const wchar_t* format, auto... args) {
        CString s;
        s.Format(format, args...);
        return s;
    };
    const Case cases[] = {
        {L"Kelvane for AutoCAD 2010 version 1.0",
         f(L"%s %s version %d.%d", L"Kelvane for", L"AutoCAD 2010", 1, 0)},
        {L"narrow|wide|wide", f(L"%S|%ls|%ws", "narrow", L"wide", L"wide")},
        {L"narrow é", f(L"%hs", "narrow \xC3\xA9")},
        {L"Z|Z|y", f(L"%c|%lc|%hc", L'Z', L'Z', 'y')},
        {L"[  ab][ab  ][a]", f(L"[%4s][%-4s][%.1s]", L"ab", L"ab", L"ab")},
        {L"1099511627776 -5 65535", f(L"%I64d %I32d %hu", 1LL << 40, -5, 65535)},
        {L"00ff|  3.14|1e+10|%", f(L"%04x|%6.2f|%g|%%", 255, 3.14159, 1e10)},
        {L"(null)", f(L"%s", static_cast<const wchar_t*>(nullptr))},
        {L"[   7]", f(L"[%*d]", 4, 7)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, c.actual.str());
}

TEST(WideFormat, BufferFunctionsReportWhatDidNotFit) {
    wchar_t buffer[8];
    EXPECT_EQ(5, _snwprintf(buffer, 8, L"%s", L"hello"));
    EXPECT_STREQ(L"hello", buffer);
    EXPECT_EQ(-1, _snwprintf(buffer, 3, L"%s", L"hello"));
    EXPECT_EQ(0, std::wmemcmp(buffer, L"hel", 3));
    EXPECT_EQ(-1, swprintf_s(buffer, 5, L"%s", L"hello"));
    EXPECT_STREQ(L"", buffer);
    EXPECT_EQ(-1, swprintf_s(buffer, 8, L"%n", nullptr)); // refused, as on the platform
}

TEST(SplitPath, AcceptsBothSeparators) {
    struct Case {
        const wchar_t* path;
        const wchar_t* drive;
        const wchar_t* dir;
        const wchar_t* name;
        const wchar_t* ext;
    };
    const Case cases[] = {
        {L"C:\\Program Files\\Kelvane\\Kelvane.arx", L"C:", L"\\Program Files\\Kelvane\\", L"Kelvane",
         L".arx"},
        {L"/opt/with blanks/Kelvane.arx", L"", L"/opt/with blanks/", L"Kelvane", L".arx"},
        {L"mixed\\dir/file.tar.gz", L"", L"mixed\\dir/", L"file.tar", L".gz"},
        {L"noext", L"", L"", L"noext", L""},
        {L"/dir.d/", L"", L"/dir.d/", L"", L""},
        {L"", L"", L"", L"", L""},
    };
    for (const Case& c : cases) {
        wchar_t drive[_MAX_DRIVE], dir[_MAX_DIR], name[_MAX_FNAME], ext[_MAX_EXT];
        _wsplitpath(c.path, drive, dir, name, ext);
        EXPECT_STREQ(c.drive, drive) << c.path;
        EXPECT_STREQ(c.dir, dir) << c.path;
        EXPECT_STREQ(c.name, name) << c.path;
        EXPECT_STREQ(c.ext, ext) << c.path;
    }
    wchar_t name[_MAX_FNAME];
    _wsplitpath(L"x/y", nullptr, nullptr, name, nullptr); // null outputs are skipped
    EXPECT_STREQ(L"y", name);
}

TEST_F(HostTest, EnvironmentNamesIgnoreCase) {
    setenv("KvMixedCase", "value", 1);
    ASSERT_NE(nullptr, _wgetenv(L"KVMIXEDCASE"));
    EXPECT_STREQ(L"value", _wgetenv(L"kvmixedcase"));
    unsetenv("KvMixedCase");
    EXPECT_EQ(nullptr, _wgetenv(L"kvmixedcase"));
    // The host's private temporary folder is "temp", mode 0700.
    const wchar_t* temp = _wgetenv(L"temp");
    ASSERT_NE(nullptr, temp);
    EXPECT_EQ(kvhost::TempFolder(), temp);
    struct stat info;
    ASSERT_EQ(0, stat(kvwin32::ToPosixPath(temp).c_str(), &info));
    EXPECT_EQ(0700u, info.st_mode & 0777u);
}

TEST_F(HostTest, TempNamesAreUniqueAndRemovable) {
    std::set<std::wstring> names;
    for (int i = 0; i < 50; ++i) {
        wchar_t* name = _wtempnam(_wgetenv(L"temp"), L"TVK");
        ASSERT_NE(nullptr, name);
        const std::wstring path(name);
        std::free(name);
        EXPECT_EQ(kvhost::TempFolder() + L"/TVK", path.substr(0, kvhost::TempFolder().size() + 4));
        EXPECT_TRUE(names.insert(path).second);
    }
    const std::filesystem::path file = folder() / "gone.stl";
    WriteFile(file, "x");
    EXPECT_EQ(0, _wunlink(kvwin32::FromUtf8(file.string()).c_str()));
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_EQ(-1, _wunlink(kvwin32::FromUtf8(file.string()).c_str()));
}

TEST_F(HostTest, FindFilesMatchesWildcardsWithoutCase) {
    for (const char* name : {"plan1.dxf", "PLAN2.DXF", "plan.dwg", "other.txt"})
        WriteFile(folder() / name, "x");
    const std::wstring pattern = kvwin32::FromUtf8(folder().string()) + L"\\plan?.dxf";
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW(pattern.c_str(), &data);
    ASSERT_NE(INVALID_HANDLE_VALUE, find);
    std::set<std::wstring> found{data.cFileName};
    while (FindNextFileW(find, &data))
        found.insert(data.cFileName);
    EXPECT_EQ(static_cast<DWORD>(ERROR_NO_MORE_FILES), GetLastError());
    EXPECT_TRUE(FindClose(find));
    EXPECT_EQ((std::set<std::wstring>{L"plan1.dxf", L"PLAN2.DXF"}), found);
    EXPECT_EQ(INVALID_HANDLE_VALUE,
              FindFirstFileW((kvwin32::FromUtf8(folder().string()) + L"/*.iges").c_str(), &data));
    EXPECT_EQ(static_cast<DWORD>(ERROR_FILE_NOT_FOUND), GetLastError());
}

TEST_F(HostTest, ShellExecuteReportsMissingFilesAndOpeners) {
    EXPECT_EQ(SE_ERR_FNF, reinterpret_cast<intptr_t>(ShellExecuteW(nullptr, L"open", L"/no/such/Kelvane.chm",
                                                                   L"", nullptr, SW_SHOW)));
    const std::filesystem::path help = folder() / "Kelvane.chm";
    WriteFile(help, "x");
    const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", folder().c_str(), 1); // no opener on this path
    const intptr_t result = reinterpret_cast<intptr_t>(
        ShellExecuteW(nullptr, L"open", kvwin32::FromUtf8(help.string()).c_str(), L"", nullptr, SW_SHOW));
    setenv("PATH", oldPath.c_str(), 1);
    EXPECT_EQ(SE_ERR_NOASSOC, result);
}

TEST_F(HostTest, MessageBoxShowsCaptionAndTextAndOnlyAsksWhenItMust) {
    EXPECT_EQ(IDOK, MessageBoxW(nullptr, L"Text", L"Caption", MB_OK | MB_ICONWARNING));
    EXPECT_EQ(L"\n** Caption (Warning) **\nText\n[OK]\n", console.shown);
    console.answers = {L"maybe", L"n"};
    EXPECT_EQ(IDNO, MessageBoxW(nullptr, L"Go on?", L"Question", MB_YESNO));
    console.answers = {L"^C"};
    EXPECT_EQ(IDCANCEL, MessageBoxW(nullptr, L"Go on?", L"Question", MB_YESNOCANCEL));
}

// Every box, form and prompt matches its answers through these.
TEST(ConsoleAnswers, MatchWholeTextsKeysAndUniqueStarts) {
    const std::vector<kvconsole::Choice> choices = {
        {L"Mesh", L"201"}, {L"Solid", L"202"}, {L"Solid only", L"203"}};
    struct Case {
        const wchar_t* answer;
        size_t count;
        size_t index;
    };
    const Case cases[] = {{L"mesh", 1, 0}, {L"M", 1, 0}, {L"203", 1, 2}, {L"SOLID", 1, 1}, {L"Solid o", 1, 2},
                          {L"So", 2, 1},   {L"x", 0, 0}, {L"", 0, 0},    {L"20", 0, 0}};
    for (const Case& c : cases) {
        const kvconsole::Match match = kvconsole::MatchChoice(choices, c.answer);
        EXPECT_EQ(c.count, match.count) << kvwin32::ToUtf8(c.answer);
        if (c.count) {
            EXPECT_EQ(c.index, match.index) << kvwin32::ToUtf8(c.answer);
        }
    }
    for (const wchar_t* cancel : {L"^C", L"^c", L" ^C\t"})
        EXPECT_TRUE(kvconsole::IsCancel(cancel));
    for (const wchar_t* other : {L"^", L"C", L"^C^C", L""})
        EXPECT_FALSE(kvconsole::IsCancel(other));
    EXPECT_EQ(L"a b", kvconsole::Trimmed(L" \ta b \t"));
}
