// KVHelp through the module as the host loads it, from a folder with blanks.
#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "testhost.h"
#include "acedads.h"
#include "rxdlinkr.h"

namespace {

const std::filesystem::path BuiltModule(KV_MODULE_PATH);

std::string ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The opener is started detached; wait for what it wrote.
std::string WaitFor(const std::filesystem::path& path) {
    for (int i = 0; i < 200 && !std::filesystem::exists(path.string() + ".done"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    return ReadAll(path);
}

} // namespace

class HelpCommandTest : public HostTest {
  protected:
    void SetUp() override {
        HostTest::SetUp();
        const char* path = std::getenv("PATH");
        m_savedPath = path ? path : "";
        m_moduleFolder = folder() / "Kelvane for CAD" / "plug in";
        std::filesystem::create_directories(m_moduleFolder);
        std::filesystem::copy_file(BuiltModule, m_moduleFolder / "Kelvane.arx");
        std::filesystem::copy_file(BuiltModule.parent_path() / "Kelvane.mnu", m_moduleFolder / "Kelvane.mnu");
        std::filesystem::create_directories(folder() / "no opener");
        std::filesystem::create_directories(folder() / "opener");
        // A desktop opener that writes its arguments, one a line.
        const std::filesystem::path opener = folder() / "opener" / "xdg-open";
        std::ofstream(opener) << "#!/bin/sh\nout=\"" << (folder() / "opened.txt").string()
                              << "\"\nprintf '%s\\n' \"$#\" \"$@\" > \"$out\"\n: > \"$out.done\"\n";
        chmod(opener.c_str(), 0755);
        ASSERT_TRUE(acrxDynamicLinker->loadModule(
            kvwin32::FromUtf8((m_moduleFolder / "Kelvane.arx").string()).c_str(), false));
        console.shown.clear();
    }
    void TearDown() override {
        setenv("PATH", m_savedPath.c_str(), 1);
        HostTest::TearDown();
    }
    void UseOpeners(const char* subfolder) { setenv("PATH", (folder() / subfolder).c_str(), 1); }

    std::filesystem::path m_moduleFolder;
    std::string m_savedPath;
};

const std::wstring HelpWarning = L"\n** Kelvane for AutoCAD 2010 version 1.0 (Warning) **\n"
                                 L"Error displaying Kelvane for AutoCAD help file.\n[OK]\n";

TEST_F(HelpCommandTest, MissingHelpFileWarnsUnderTheTitle) {
    UseOpeners("opener");
    EXPECT_EQ(RTNORM, kvhost::RunCommandLine(L"KVHelp"));
    EXPECT_EQ(HelpWarning, console.shown);
    EXPECT_FALSE(std::filesystem::exists(folder() / "opened.txt"));
}

TEST_F(HelpCommandTest, WithoutAnOpenerTheWarningShows) {
    std::filesystem::copy_file(BuiltModule.parent_path() / "Kelvane.chm", m_moduleFolder / "Kelvane.chm");
    UseOpeners("no opener");
    EXPECT_EQ(RTNORM, kvhost::RunCommandLine(L"kvhelp"));
    EXPECT_EQ(HelpWarning, console.shown);
}

TEST_F(HelpCommandTest, OpenerGetsTheWholePathAsOneArgument) {
    std::filesystem::copy_file(BuiltModule.parent_path() / "Kelvane.chm", m_moduleFolder / "Kelvane.chm");
    UseOpeners("opener");
    EXPECT_EQ(RTNORM, kvhost::RunCommandLine(L"KVHelp"));
    EXPECT_EQ(L"", console.shown);
    EXPECT_EQ("1\n" + (m_moduleFolder / "Kelvane.chm").string() + "\n", WaitFor(folder() / "opened.txt"));
}

TEST_F(HelpCommandTest, ShellReportsWhyItCouldNotOpen) {
    const std::wstring chm = kvwin32::FromUtf8((m_moduleFolder / "Kelvane.chm").string());
    const auto code = [](HINSTANCE result) { return reinterpret_cast<intptr_t>(result); };
    UseOpeners("opener");
    EXPECT_EQ(SE_ERR_FNF, code(ShellExecuteW(nullptr, L"open", chm.c_str(), L"", nullptr, SW_SHOW)));
    std::filesystem::copy_file(BuiltModule.parent_path() / "Kelvane.chm", m_moduleFolder / "Kelvane.chm");
    EXPECT_EQ(SE_ERR_NOASSOC, code(ShellExecuteW(nullptr, L"print", chm.c_str(), L"", nullptr, SW_SHOW)));
    UseOpeners("no opener");
    EXPECT_EQ(SE_ERR_NOASSOC, code(ShellExecuteW(nullptr, L"open", chm.c_str(), L"", nullptr, SW_SHOW)));
    UseOpeners("opener");
    EXPECT_GT(code(ShellExecuteW(nullptr, L"open", chm.c_str(), L"", nullptr, SW_SHOW)), 32);
    WaitFor(folder() / "opened.txt");
}
