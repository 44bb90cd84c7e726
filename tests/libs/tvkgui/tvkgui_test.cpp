// The maker's interface library: registry-backed settings in the registry
// file, and the About box.
#include <fstream>
#include <sstream>

#include "TVKGUI.h"
#include "kvregistry.h"
#include "testhost.h"

namespace {

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteFile(const std::filesystem::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

} // namespace

TEST_F(HostTest, RegistryFileIsRegedit4AndKeepsWhatItDoesNotKnow) {
    WriteFile(registryFile, "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Other]\r\n\"Blob\"=hex:01,02,"
                            "\\\r\n  03\r\n; note\r\n");
    TVKRegistry registry;
    ASSERT_EQ(1, registry.SetKey(L"Software\\Tenvik\\Kelvane for AutoCAD", 1));
    EXPECT_EQ(1, registry.WriteInt(L"Result", 10));
    EXPECT_EQ(1, registry.WriteFloat(L"Facetres", 0.5));
    EXPECT_EQ(1, registry.WriteInt(L"Limit", -1));
    const std::string text = ReadFile(registryFile);
    EXPECT_EQ("REGEDIT4\r\n"
              "\r\n[HKEY_CURRENT_USER\\Software\\Other]\r\n\"Blob\"=hex:01,02,\\\r\n  03\r\n; note\r\n"
              "\r\n[HKEY_CURRENT_USER\\Software\\Tenvik\\Kelvane for AutoCAD]\r\n"
              "\"Result\"=dword:0000000a\r\n\"Facetres\"=\"0.5\"\r\n\"Limit\"=dword:ffffffff\r\n",
              text);
    EXPECT_EQ(10, registry.ReadInt(L"result", 2)); // names ignore case, as on the platform
    EXPECT_EQ(-1, registry.ReadInt(L"Limit", 0));
    EXPECT_DOUBLE_EQ(0.5, registry.ReadFloat(L"Facetres", 9));
    // No temporary file is left beside it.
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder()))
        files += entry.is_regular_file();
    EXPECT_EQ(1, files);
}

TEST_F(HostTest, RegistryValuesOfAnotherKindOrUnreadableTextAreMissing) {
    WriteFile(registryFile, "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Tenvik\\Kelvane for AutoCAD]\n"
                            "\"Result\"=\"1\"\n\"Facetres\"=dword:00000001\n\"Limit\"=\"0.5x\"\n"
                            "\"Extra\"=\"2,5\"\n\"Broken\"=dword:xyz\n\"Spaced\"=\" 0.7\"\n");
    TVKRegistry registry;
    registry.SetKey(L"Software\\Tenvik\\Kelvane for AutoCAD", 1);
    EXPECT_EQ(2, registry.ReadInt(L"Result", 2));
    EXPECT_DOUBLE_EQ(0.5, registry.ReadFloat(L"Facetres", 0.5));
    EXPECT_DOUBLE_EQ(0.25, registry.ReadFloat(L"Limit", 0.25));
    EXPECT_DOUBLE_EQ(0.25, registry.ReadFloat(L"Extra", 0.25));
    EXPECT_EQ(7, registry.ReadInt(L"Broken", 7));
    EXPECT_DOUBLE_EQ(0.25, registry.ReadFloat(L"Spaced", 0.25));
    EXPECT_EQ(3, registry.ReadInt(L"Absent", 3));
}

TEST_F(HostTest, ARegistryPathThatIsNotARegistryFileIsNeverOverwritten) {
    WriteFile(registryFile, "my notes\n");
    TVKRegistry registry;
    registry.SetKey(L"Software\\Tenvik\\Kelvane for AutoCAD", 1);
    EXPECT_EQ(0, registry.WriteInt(L"Result", 1));
    // The value chosen holds in memory for the process; the file is untouched.
    EXPECT_EQ(1, registry.ReadInt(L"Result", 2));
    EXPECT_EQ("my notes\n", ReadFile(registryFile));
    TVKRegistry elsewhere;
    EXPECT_EQ(0, elsewhere.SetKey(L"Software\\Tenvik", 7));
    EXPECT_EQ(4, elsewhere.ReadInt(L"Result", 4));
}

TEST_F(HostTest, RegistryDefaultLocationFollowsXdgConfigHome) {
    unsetenv("CADHOST_REGISTRY");
    const std::string old = std::getenv("XDG_CONFIG_HOME") ? std::getenv("XDG_CONFIG_HOME") : "";
    setenv("XDG_CONFIG_HOME", (folder() / "config").c_str(), 1);
    EXPECT_EQ((folder() / "config" / "cadhost" / "registry.reg").string(), kvwin32::RegistryFilePath());
    TVKRegistry registry;
    registry.SetKey(L"Software\\Tenvik\\Kelvane for AutoCAD", 1);
    EXPECT_EQ(1, registry.WriteInt(L"Result", 1));
    EXPECT_TRUE(std::filesystem::exists(folder() / "config" / "cadhost" / "registry.reg"));
    if (old.empty())
        unsetenv("XDG_CONFIG_HOME");
    else
        setenv("XDG_CONFIG_HOME", old.c_str(), 1);
}

TEST_F(HostTest, AboutBoxShowsTheTextItIsGiven) {
    TVKGUIUtils::About(L"Kelvane for AutoCAD 2010 version 1.0", nullptr);
    EXPECT_EQ(L"\n** About (Information) **\nKelvane for AutoCAD 2010 version 1.0\n[OK]\n", console.shown);
}
