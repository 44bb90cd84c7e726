// The plug-in module as the host loads it: Kelvane.arx from the build.
#include <dlfcn.h>

#include <cstring>
#include <fstream>

#include "accmd.h"
#include "acedads.h"
#include "rxdlinkr.h"
#include "testhost.h"

namespace {

const wchar_t* const CommandNames[] = {L"KVUnion", L"KVSubtract", L"KVIntersect",
                                       L"KVHelp",  L"KVAbout",    L"KVOptions"};

int KnownNames() {
    int known = 0;
    for (const wchar_t* name : CommandNames) {
        known += acedRegCmds->lookupLocalCmd(name) != nullptr;
        known += acedRegCmds->lookupGlobalCmd((std::wstring(L"_") + name).c_str()) != nullptr;
    }
    return known;
}

bool Mapped(const std::string& path) {
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (handle) dlclose(handle);
    return handle != nullptr;
}

} // namespace

class ModuleTest : public HostTest {
  protected:
    const std::wstring module = kvwin32::FromUtf8(KV_MODULE_PATH);
};

TEST_F(ModuleTest, LoadRegistersCommandsAndMenuUnloadRemovesCommandsOnly) {
    const int initsBefore = kvhost::InterfaceLibraryInitCount();
    ASSERT_TRUE(acrxDynamicLinker->loadModule(module.c_str(), false));
    EXPECT_EQ(12, KnownNames());
    EXPECT_EQ(std::vector<std::wstring>{L"Kelvane.POP1"}, kvhost::MenuBar());
    EXPECT_EQ(initsBefore + 1, kvhost::InterfaceLibraryInitCount());
    EXPECT_FALSE(acrxDynamicLinker->isApplicationLocked(L"Kelvane.arx")); // the application unlocked itself
    EXPECT_EQ(2, kvhost::DocumentReactorCount() + 1);

    ASSERT_TRUE(acrxDynamicLinker->unloadModule(L"Kelvane.arx", false));
    EXPECT_EQ(0, KnownNames());
    EXPECT_EQ(std::vector<std::wstring>{L"Kelvane.POP1"}, kvhost::MenuBar());
    // Unmapped, so its static objects were destroyed: the data manager left the document manager.
    EXPECT_FALSE(Mapped(KV_MODULE_PATH));
    EXPECT_EQ(0, kvhost::DocumentReactorCount());

    // Loading again runs the menu load and the menu command again.
    console.shown.clear();
    ASSERT_TRUE(acrxDynamicLinker->loadModule(module.c_str(), false));
    EXPECT_NE(std::wstring::npos, console.shown.find(L"Menu group Kelvane is already loaded."));
    EXPECT_EQ(12, KnownNames());
    EXPECT_EQ(std::vector<std::wstring>{L"Kelvane.POP1"}, kvhost::MenuBar());
}

TEST_F(ModuleTest, CommandsRunByEitherName) {
    ASSERT_TRUE(acrxDynamicLinker->loadModule(module.c_str(), false));
    console.shown.clear();
    EXPECT_EQ(RTNORM, kvhost::RunCommandLine(L"kvabout"));
    EXPECT_EQ(RTNORM, kvhost::RunCommandLine(L"_KVABOUT"));
    const std::wstring box = L"\n** About (Information) **\nKelvane for AutoCAD 2010 version 1.0\n[OK]\n";
    EXPECT_EQ(box + box, console.shown);
}

TEST_F(ModuleTest, MenuFileIsFoundBesideTheModuleInAFolderWithBlanks) {
    const std::filesystem::path blanks = folder() / "with blanks";
    std::filesystem::create_directories(blanks);
    const std::filesystem::path original(KV_MODULE_PATH);
    std::filesystem::copy_file(original, blanks / "Kelvane.arx");
    std::filesystem::copy_file(original.parent_path() / "Kelvane.mnu", blanks / "Kelvane.mnu");
    ASSERT_TRUE(
        acrxDynamicLinker->loadModule(kvwin32::FromUtf8((blanks / "Kelvane.arx").string()).c_str(), false));
    EXPECT_TRUE(kvhost::IsMenuGroupLoaded(L"Kelvane"));
    EXPECT_EQ(std::vector<std::wstring>{L"Kelvane.POP1"}, kvhost::MenuBar());
    EXPECT_EQ(std::wstring::npos, console.shown.find(L"Unable"));
}

TEST_F(ModuleTest, WithoutItsMenuFileTheModuleStillLoads) {
    const std::filesystem::path alone = folder() / "alone";
    std::filesystem::create_directories(alone);
    std::filesystem::copy_file(KV_MODULE_PATH, alone / "Kelvane.arx");
    ASSERT_TRUE(
        acrxDynamicLinker->loadModule(kvwin32::FromUtf8((alone / "Kelvane.arx").string()).c_str(), false));
    EXPECT_EQ(12, KnownNames());
    EXPECT_TRUE(kvhost::MenuBar().empty());
    EXPECT_NE(std::wstring::npos, console.shown.find(L"Unable to open menu file"));
}

TEST_F(ModuleTest, UnloadAfterTheDocumentManagerIsGoneLeavesItAlone) {
    ASSERT_TRUE(acrxDynamicLinker->loadModule(module.c_str(), false));
    kvhost::CloseDocumentManager();
    ASSERT_TRUE(acrxDynamicLinker->unloadModule(module.c_str(), false));
    EXPECT_FALSE(Mapped(KV_MODULE_PATH));
}

TEST_F(ModuleTest, AModuleThatCannotLoadIsReportedWithTheReason) {
    const std::filesystem::path fake = folder() / "Broken.arx";
    std::ofstream(fake) << std::string(4096, 'x');
    EXPECT_FALSE(acrxDynamicLinker->loadModule(kvwin32::FromUtf8(fake.string()).c_str(), false));
    EXPECT_NE(std::wstring::npos,
              console.shown.find(L"Unable to load " + kvwin32::FromUtf8(fake.string()) + L": "));
    EXPECT_NE(std::wstring::npos, console.shown.find(L"Broken.arx: invalid ELF header\n"));
    console.shown.clear();
    // A shared library that is no application is unloaded again.
    EXPECT_FALSE(acrxDynamicLinker->loadModule(L"libz.so.1", false));
    EXPECT_NE(std::wstring::npos, console.shown.find(L"not an ObjectARX application"));
    EXPECT_TRUE(kvhost::LoadedModules().empty());
}

TEST_F(ModuleTest, ModuleCarriesItsStringAndVersionResources) {
    const HMODULE handle = LoadLibraryW(module.c_str());
    ASSERT_NE(nullptr, handle);
    wchar_t text[32];
    EXPECT_EQ(7, LoadStringW(handle, 100, text, 32));
    EXPECT_STREQ(L"Kelvane", text);
    EXPECT_EQ(3, LoadStringW(handle, 100, text, 4));
    EXPECT_STREQ(L"Kel", text);
    EXPECT_EQ(0, LoadStringW(handle, 101, text, 32));
    wchar_t path[MAX_PATH];
    EXPECT_EQ(module, std::wstring(path, GetModuleFileNameW(handle, path, MAX_PATH)));
    EXPECT_EQ(5u, GetModuleFileNameW(handle, path, 5)); // cut, terminated, and said so
    EXPECT_EQ(static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER), GetLastError());
    EXPECT_EQ(module.substr(0, 4), path);
    EXPECT_TRUE(FreeLibrary(handle));

    // A handle that names no mapped module is refused, not followed: one
    // freed a moment ago, and one that never was.
    int notAModule = 0;
    for (const HMODULE wrong : {handle, reinterpret_cast<HMODULE>(&notAModule)}) {
        SetLastError(ERROR_SUCCESS);
        EXPECT_EQ(0u, GetModuleFileNameW(wrong, path, MAX_PATH));
        EXPECT_EQ(static_cast<DWORD>(ERROR_MOD_NOT_FOUND), GetLastError());
        EXPECT_EQ(nullptr, GetProcAddress(wrong, "DllMain"));
        EXPECT_EQ(static_cast<DWORD>(ERROR_MOD_NOT_FOUND), GetLastError());
    }

    const DWORD size = GetFileVersionInfoSizeW(module.c_str(), nullptr);
    ASSERT_GT(size, 0u);
    std::vector<BYTE> block(size);
    ASSERT_TRUE(GetFileVersionInfoW(module.c_str(), 0, size, block.data()));
    void* value = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueW(block.data(), L"\\", &value, &length));
    const auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(value);
    EXPECT_EQ(0xFEEF04BDu, fixed->dwSignature);
    EXPECT_EQ((1u << 16) | 0u, fixed->dwFileVersionMS);
    EXPECT_EQ((5u << 16) | 0u, fixed->dwFileVersionLS);
    EXPECT_EQ(fixed->dwFileVersionMS, fixed->dwProductVersionMS);
    EXPECT_EQ(fixed->dwFileVersionLS, fixed->dwProductVersionLS);
    // US English, Unicode.
    ASSERT_TRUE(VerQueryValueW(block.data(), L"\\StringFileInfo\\040904b0\\ProductVersion", &value, &length));
    EXPECT_STREQ(L"1.0.5.0", static_cast<const wchar_t*>(value));
    ASSERT_TRUE(VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation", &value, &length));
    ASSERT_EQ(4u, length);
    WORD translation[2];
    std::memcpy(translation, value, 4);
    EXPECT_EQ(0x409, translation[0]);
    EXPECT_EQ(1200, translation[1]);
}
