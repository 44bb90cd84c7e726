#pragma once
// The application side of the host's module protocol: the messages the host
// sends to acrxEntryPoint, and the application classes that answer them.
#include "accmd.h"
#include "rxdlinkr.h"
#include "windows.h"

namespace AcRx {

enum AppMsgCode {
    kNullMsg = 0,
    kInitAppMsg = 1,
    kUnloadAppMsg = 2,
    kLoadDwgMsg = 3,
    kUnloadDwgMsg = 4,
    kInvkSubrMsg = 5,
    kCfgMsg = 6,
    kEndMsg = 7,
    kQuitMsg = 8,
    kSaveMsg = 9,
    kDependencyMsg = 10,
    kNoDependencyMsg = 11,
    kOleUnloadAppMsg = 12,
    kPreQuitMsg = 13,
    kInitDialogMsg = 14,
    kEndDialogMsg = 15,
    kSuspendMsg = 16,
};

enum AppRetCode {
    kRetOK = 0,
    kRetError = 3,
};

} // namespace AcRx

// The API version of this host: release 18, as acrxGetApiVersion reports it.
// The host refuses a module built for another major version.
#define ACRX_API_VERSION_MAJOR 18
#define ACRX_API_VERSION_MINOR 0
#define ACRX_API_VERSION ((ACRX_API_VERSION_MAJOR << 16) | ACRX_API_VERSION_MINOR)

// Exported by every application module.
extern "C" ACAD_API AcRx::AppRetCode acrxEntryPoint(AcRx::AppMsgCode message, void* packet);
extern "C" ACAD_API int acrxGetApiVersion();

// One command of an application's table.
struct ArxCommandEntry {
    const ACHAR* group;
    const ACHAR* globalName;
    const ACHAR* localName;
    int flags;
    AcRxFunctionPtr function;
    AcEdUIContext* uiContext;
    int localNameId;
};

// The application object of a module that only extends the database.
// Handlers come in slot order: messages 1 to 15, then message 0, then the
// init hook. Built at compile time, so the object holds its initial values
// from the moment the module is mapped.
class AcRxDbxApp {
  public:
    constexpr explicit AcRxDbxApp(HINSTANCE* moduleInstance) : m_moduleInstanceSource(moduleInstance) {}
    virtual ~AcRxDbxApp() = default;
    AcRxDbxApp(const AcRxDbxApp&) = delete;
    AcRxDbxApp& operator=(const AcRxDbxApp&) = delete;

    virtual AcRx::AppRetCode OnInitApp(void* packet) {
        m_hdllInstance = *m_moduleInstanceSource;
        if (AcRxDynamicLinker* linker = acrxDynamicLinker) {
            if (m_bUnlocked) linker->unlockApplication(packet);
            if (m_bMDIAware) linker->registerAppMDIAware(packet);
        }
        InitHook();
        return AcRx::kRetOK;
    }
    virtual AcRx::AppRetCode OnUnloadApp(void*) { return AcRx::kRetOK; }
    virtual AcRx::AppRetCode OnLoadDwg(void*) { return AcRx::kRetOK; }
    virtual AcRx::AppRetCode OnUnloadDwg(void*) { return AcRx::kRetOK; }
    virtual AcRx::AppRetCode OnInvkSubr(void*) { return AcRx::kRetOK; }
    virtual AcRx::AppRetCode OnCfg(void*) { return AcRx::kRetOK; }
    virtual AcRx::AppRetCode OnEnd(void*) { return AcRx::kRetOK; }
    virtual AcRx::AppRetCode OnQuit(void*) { return AcRx::kRetOK; }
    virtual AcRx::AppRetCode OnSave(void*) { return AcRx::kRetOK; }
    virtual AcRx::AppRetCode OnDependency(void*) { return AcRx::kRetOK; }
    virtual AcRx::AppRetCode OnNoDependency(void*) { return AcRx::kRetOK; }
    virtual AcRx::AppRetCode OnOleUnloadApp(void*) { return AcRx::kRetOK; }
    virtual AcRx::AppRetCode OnPreQuit(void*) { return AcRx::kRetOK; }
    virtual AcRx::AppRetCode OnInitDialog(void*) { return AcRx::kRetOK; }
    virtual AcRx::AppRetCode OnEndDialog(void*) { return AcRx::kRetOK; }
    virtual AcRx::AppRetCode OnNull(void*) { return AcRx::kRetOK; }
    virtual void InitHook() = 0;

    // What acrxEntryPoint hands on: messages 0 to 15 reach their handler;
    // any other number returns 0 and calls nothing.
    AcRx::AppRetCode Dispatch(int message, void* packet) {
        switch (message) {
        case AcRx::kNullMsg:
            return OnNull(packet);
        case AcRx::kInitAppMsg:
            return OnInitApp(packet);
        case AcRx::kUnloadAppMsg:
            return OnUnloadApp(packet);
        case AcRx::kLoadDwgMsg:
            return OnLoadDwg(packet);
        case AcRx::kUnloadDwgMsg:
            return OnUnloadDwg(packet);
        case AcRx::kInvkSubrMsg:
            return OnInvkSubr(packet);
        case AcRx::kCfgMsg:
            return OnCfg(packet);
        case AcRx::kEndMsg:
            return OnEnd(packet);
        case AcRx::kQuitMsg:
            return OnQuit(packet);
        case AcRx::kSaveMsg:
            return OnSave(packet);
        case AcRx::kDependencyMsg:
            return OnDependency(packet);
        case AcRx::kNoDependencyMsg:
            return OnNoDependency(packet);
        case AcRx::kOleUnloadAppMsg:
            return OnOleUnloadApp(packet);
        case AcRx::kPreQuitMsg:
            return OnPreQuit(packet);
        case AcRx::kInitDialogMsg:
            return OnInitDialog(packet);
        case AcRx::kEndDialogMsg:
            return OnEndDialog(packet);
        default:
            return AcRx::kRetOK;
        }
    }

    HINSTANCE GetModuleInstance() const { return m_hdllInstance; }
    bool IsUnlocked() const { return m_bUnlocked; }
    bool IsMDIAware() const { return m_bMDIAware; }

  protected:
    HINSTANCE m_hdllInstance = nullptr;
    bool m_bUnlocked = true;
    bool m_bMDIAware = true;

  private:
    HINSTANCE* m_moduleInstanceSource;
};

// The application object of a module that adds commands: its command table
// is registered at load and removed at unload, in table order. A failed
// addition or removal does not stop the others.
class AcRxArxApp : public AcRxDbxApp {
  public:
    constexpr AcRxArxApp(HINSTANCE* moduleInstance, const ArxCommandEntry* commands, int commandCount)
        : AcRxDbxApp(moduleInstance), m_commands(commands), m_commandCount(commandCount) {}

    AcRx::AppRetCode OnInitApp(void* packet) override {
        const AcRx::AppRetCode result = AcRxDbxApp::OnInitApp(packet);
        for (int i = 0; i < m_commandCount; ++i) {
            const ArxCommandEntry& entry = m_commands[i];
            if (AcEdCommandStack* stack = acedRegCmds)
                stack->addCommand(entry.group, entry.globalName, entry.localName, entry.flags, entry.function,
                                  entry.uiContext, -1, m_hdllInstance, nullptr);
        }
        return result;
    }
    AcRx::AppRetCode OnUnloadApp(void* packet) override {
        for (int i = 0; i < m_commandCount; ++i)
            if (AcEdCommandStack* stack = acedRegCmds)
                stack->removeCmd(m_commands[i].group, m_commands[i].globalName);
        return AcRxDbxApp::OnUnloadApp(packet);
    }

  private:
    const ArxCommandEntry* m_commands;
    int m_commandCount;
};
