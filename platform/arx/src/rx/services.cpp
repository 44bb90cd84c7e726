#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "../editor/hoststate.h"
#include "accmd.h"
#include "acedads.h"
#include "acrxEntryPoint.h"
#include "acui.h"
#include "kvhost.h"
#include "kvmodule.h"
#include "utf8.h"

ACRX_DEFINE_MEMBERS(AcRxDictionary, AcRxObject)
ACRX_DEFINE_MEMBERS(AcRxDynamicLinker, AcRxObject)
ACRX_DEFINE_MEMBERS(AcEdCommand, AcRxObject)
ACRX_DEFINE_MEMBERS(AcEdCommandStack, AcRxObject)

using kvhost::detail::SameName;

AcEdCommand::AcEdCommand(const ACHAR* group, const ACHAR* globalName, const ACHAR* localName, int flags,
                         AcRxFunctionPtr function, HINSTANCE resourceHandle)
    : m_group(group), m_globalName(globalName), m_localName(localName), m_flags(flags), m_function(function),
      m_resourceHandle(resourceHandle) {}

namespace {

bool ValidName(const ACHAR* name) {
    if (!name || !*name) return false;
    for (const ACHAR* p = name; *p; ++p)
        if (*p == L' ' || *p == L'\t' || *p == L'\n') return false;
    return true;
}

class CommandStack final : public AcEdCommandStack {
  public:
    Acad::ErrorStatus addCommand(const ACHAR* group, const ACHAR* globalName, const ACHAR* localName,
                                 int flags, AcRxFunctionPtr function, AcEdUIContext*, int,
                                 HINSTANCE resourceHandle, AcEdCommand** created) override {
        if (created) *created = nullptr;
        if (!localName) localName = globalName;
        if (!ValidName(group) || !ValidName(globalName) || !ValidName(localName) || !function)
            return Acad::eInvalidInput;
        for (const auto& command : m_commands) {
            const std::wstring names[] = {command->globalName(), command->localName()};
            for (const std::wstring& taken : names)
                if (SameName(taken, globalName) || SameName(taken, localName)) return Acad::eDuplicateKey;
        }
        m_commands.push_back(
            std::make_unique<AcEdCommand>(group, globalName, localName, flags, function, resourceHandle));
        if (created) *created = m_commands.back().get();
        return Acad::eOk;
    }
    AcEdCommand* lookupGlobalCmd(const ACHAR* globalName) override { return lookup(globalName, true); }
    AcEdCommand* lookupLocalCmd(const ACHAR* localName) override { return lookup(localName, false); }
    AcEdCommand* lookupCmd(const ACHAR* name, bool globalFlag) override { return lookup(name, globalFlag); }
    Acad::ErrorStatus removeCmd(const ACHAR* group, const ACHAR* globalName) override {
        if (!group || !globalName) return Acad::eInvalidInput;
        for (auto it = m_commands.begin(); it != m_commands.end(); ++it)
            if (SameName((*it)->groupName(), group) && SameName((*it)->globalName(), globalName)) {
                m_commands.erase(it);
                return Acad::eOk;
            }
        return Acad::eKeyNotFound;
    }
    Acad::ErrorStatus removeGroup(const ACHAR* group) override {
        if (!group) return Acad::eInvalidInput;
        const size_t before = m_commands.size();
        m_commands.erase(std::remove_if(m_commands.begin(), m_commands.end(),
                                        [&](const auto& c) { return SameName(c->groupName(), group); }),
                         m_commands.end());
        return m_commands.size() < before ? Acad::eOk : Acad::eKeyNotFound;
    }
    void clear() { m_commands.clear(); }
    const std::vector<std::unique_ptr<AcEdCommand>>& commands() const { return m_commands; }

  private:
    AcEdCommand* lookup(const ACHAR* name, bool global) {
        if (!name) return nullptr;
        for (const auto& command : m_commands)
            if (SameName(global ? command->globalName() : command->localName(), name)) return command.get();
        return nullptr;
    }
    std::vector<std::unique_ptr<AcEdCommand>> m_commands;
};

typedef AcRx::AppRetCode (*EntryPoint)(AcRx::AppMsgCode, void*);
typedef int (*ApiVersionFunction)();

// One loaded application; its address is the packet of its messages.
struct Application {
    std::wstring path;
    HMODULE module = nullptr;
    EntryPoint entry = nullptr;
    bool locked = true;
    bool mdiAware = false;
};

std::wstring FileNameOf(const std::wstring& path) {
    const size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

class DynamicLinker final : public AcRxDynamicLinker {
  public:
    bool loadModule(const ACHAR* fileName, bool printit, bool) override {
        if (!fileName || !*fileName) {
            acutPrintf(L"\nUnable to load: no file name given.\n");
            return false;
        }
        const HMODULE module = LoadLibraryW(fileName);
        if (!module) {
            acutPrintf(L"\nUnable to load %s: %s\n", fileName, kvwin32::LastLoaderError().c_str());
            return false;
        }
        wchar_t loadedPath[MAX_PATH * 4];
        GetModuleFileNameW(module, loadedPath, MAX_PATH * 4);
        if (find(loadedPath)) {
            FreeLibrary(module);
            acutPrintf(L"\n%s is already loaded.\n", loadedPath);
            return false;
        }
        auto version = reinterpret_cast<ApiVersionFunction>(GetProcAddress(module, "acrxGetApiVersion"));
        auto entry = reinterpret_cast<EntryPoint>(GetProcAddress(module, "acrxEntryPoint"));
        if (!entry || !version) {
            FreeLibrary(module);
            acutPrintf(L"\nUnable to load %s: not an ObjectARX application (it exports no %s).\n", fileName,
                       entry ? L"acrxGetApiVersion" : L"acrxEntryPoint");
            return false;
        }
        if ((version() >> 16) != ACRX_API_VERSION_MAJOR) {
            FreeLibrary(module);
            acutPrintf(
                L"\nUnable to load %s: it was built for host API version %d, this host has version %d.\n",
                fileName, version() >> 16, ACRX_API_VERSION_MAJOR);
            return false;
        }
        auto application = std::make_unique<Application>();
        application->path = loadedPath;
        application->module = module;
        application->entry = entry;
        Application* app = application.get();
        m_applications.push_back(std::move(application));
        if (entry(AcRx::kInitAppMsg, app) == AcRx::kRetError) {
            forget(app);
            FreeLibrary(module);
            acutPrintf(L"\nUnable to load %s: the application failed to initialise.\n", fileName);
            return false;
        }
        if (printit) acutPrintf(L"\n%s successfully loaded.\n", FileNameOf(loadedPath).c_str());
        return true;
    }

    bool unloadModule(const ACHAR* fileName, bool printit) override {
        Application* app = fileName ? find(fileName) : nullptr;
        if (!app) {
            acutPrintf(L"\n%s is not loaded.\n", fileName ? fileName : L"");
            return false;
        }
        if (app->locked) {
            acutPrintf(L"\nUnable to unload %s: the application is locked.\n", fileName);
            return false;
        }
        if (app->entry(AcRx::kUnloadAppMsg, app) == AcRx::kRetError) {
            acutPrintf(L"\nUnable to unload %s: the application refused.\n", fileName);
            return false;
        }
        const std::wstring name = FileNameOf(app->path);
        const HMODULE module = app->module;
        forget(app);
        FreeLibrary(module);
        if (printit) acutPrintf(L"\n%s successfully unloaded.\n", name.c_str());
        return true;
    }

    bool unlockApplication(void* appId) const override { return setFlag(appId, &Application::locked, false); }
    bool lockApplication(void* appId) const override { return setFlag(appId, &Application::locked, true); }
    bool isApplicationLocked(const ACHAR* name) const override {
        const Application* app = name ? const_cast<DynamicLinker*>(this)->find(name) : nullptr;
        return app && app->locked;
    }
    bool registerAppMDIAware(void* appId) const override {
        return setFlag(appId, &Application::mdiAware, true);
    }
    bool registerAppNotMDIAware(void* appId) const override {
        return setFlag(appId, &Application::mdiAware, false);
    }

    // The host unloads everything when it quits, locked applications included.
    void unloadAll() {
        while (!m_applications.empty()) {
            Application* app = m_applications.back().get();
            app->entry(AcRx::kUnloadAppMsg, app);
            const HMODULE module = app->module;
            forget(app);
            FreeLibrary(module);
        }
    }

    std::vector<std::wstring> paths() const {
        std::vector<std::wstring> result;
        for (const auto& app : m_applications)
            result.push_back(app->path);
        return result;
    }

  private:
    Application* find(const std::wstring& name) {
        for (const auto& app : m_applications)
            if (SameName(app->path, name)) return app.get();
        for (const auto& app : m_applications)
            if (SameName(FileNameOf(app->path), FileNameOf(name))) return app.get();
        return nullptr;
    }
    void forget(Application* app) {
        m_applications.erase(std::remove_if(m_applications.begin(), m_applications.end(),
                                            [&](const auto& a) { return a.get() == app; }),
                             m_applications.end());
    }
    bool setFlag(void* appId, bool Application::*flag, bool value) const {
        for (const auto& app : m_applications)
            if (app.get() == appId) {
                app.get()->*flag = value;
                return true;
            }
        return false;
    }
    std::vector<std::unique_ptr<Application>> m_applications;
};

CommandStack& TheCommandStack() {
    static CommandStack stack;
    return stack;
}

DynamicLinker& TheDynamicLinker() {
    static DynamicLinker linker;
    return linker;
}

class SystemRegistry final : public AcRxDictionary {
  public:
    AcRxObject* at(const ACHAR* key) const override {
        if (!key) return nullptr;
        if (std::wcscmp(key, ACRX_DYNAMIC_LINKER) == 0) return &TheDynamicLinker();
        if (std::wcscmp(key, ACRX_COMMAND_DOCK) == 0) return &TheCommandStack();
        return nullptr;
    }
};

int interfaceLibraryInits = 0;

} // namespace

AcRxDictionary* acrxSysRegistry() {
    static SystemRegistry registry;
    return &registry;
}

void InitAcUiDLL() {
    ++interfaceLibraryInits;
}

namespace kvhost {

std::vector<std::wstring> LoadedModules() {
    return TheDynamicLinker().paths();
}
int InterfaceLibraryInitCount() {
    return interfaceLibraryInits;
}

namespace detail {
void ResetCommandStack() {
    TheCommandStack().clear();
}
void UnloadAllModules() {
    TheDynamicLinker().unloadAll();
}
} // namespace detail

} // namespace kvhost

// The ARX command: load and unload applications while the host runs, list them and their commands.
namespace {

int ArxCommand(kvhost::CommandInput& input) {
    using kvhost::detail::KeywordMatches;
    std::wstring option;
    for (;;) {
        const int rc = input.next(L"Enter an option [?/Load/Unload/Commands]: ", option);
        if (rc != RTNORM) return rc == RTNONE ? RTNORM : rc;
        if (option == L"?") {
            for (const std::wstring& path : TheDynamicLinker().paths())
                acutPrintf(L"\n%s", path.c_str());
            acutPrintf(L"\n");
            return RTNORM;
        }
        const bool load = KeywordMatches(L"Load", option);
        if (load || KeywordMatches(L"Unload", option)) {
            std::wstring file;
            const int got = input.next(load ? L"Application to load: " : L"Application to unload: ", file);
            if (got != RTNORM) return got == RTNONE ? RTNORM : got;
            const bool done = load ? TheDynamicLinker().loadModule(file.c_str(), true, false)
                                   : TheDynamicLinker().unloadModule(file.c_str(), true);
            return done ? RTNORM : RTERROR;
        }
        if (KeywordMatches(L"Commands", option)) {
            for (const auto& command : TheCommandStack().commands())
                acutPrintf(L"\n%s: %s (%s)", command->groupName(), command->globalName(),
                           command->localName());
            acutPrintf(L"\n");
            return RTNORM;
        }
        acutPrintf(L"Invalid option keyword.\n");
    }
}

const bool arxRegistered = (kvhost::RegisterHostCommand(L"ARX", ArxCommand), true);

} // namespace
