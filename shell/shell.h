#pragma once
// The plug-in shell: module entry, application object and command table,
// settings, host release names and the application title.
#include <cstdint>
#include <string>

#include "acdocman.h"
#include "acrxEntryPoint.h"
#include "afxwin.h"

// The module's instance handle; null until DllMain's process attach.
extern HINSTANCE ModuleInstance;

// The module's MFC extension-module record.
struct ExtensionModuleRecord {
    int32_t attached; // 0 = not attached
    HINSTANCE resourceHandle;
    AFX_EXTENSION_MODULE state;
};
extern ExtensionModuleRecord ExtensionModule;

class CKelvaneApp : public AcRxArxApp {
  public:
    constexpr CKelvaneApp();
    ~CKelvaneApp() override {}

    AcRx::AppRetCode OnInitApp(void* packet) override;
    AcRx::AppRetCode OnUnloadApp(void* packet) override;
    void InitHook() override {}

    static void CmdUnion();
    static void CmdSubtract();
    static void CmdIntersect();
    static void CmdHelp();
    static void CmdAbout();
    static void CmdOptions();
};
extern CKelvaneApp ApplicationObject;

// The per-document record: nothing is kept per document yet.
class CDocData {
  public:
    CDocData() {}
    CDocData(const CDocData&) {}
    ~CDocData() {}
};
extern AcApDataManager<CDocData> DocDataManager;

void LoadAppMenu();

// The path of a file that ships beside the module (its menu, its help).
CString FileBesideModule(const wchar_t* fileName);

// Settings, read from the registry at the start of every Boolean command.
extern int ResultSetting;
extern double FacetresSetting;
extern int LimitSetting;
void LoadSettings();

// Host release names and the application title.
extern const std::wstring HostReleaseNames[13];
extern wchar_t ApplicationTitle[256];
int GetHostVersionIndex();
void BuildTitle();
int CheckHostVersion(int expected);

// Command bodies.
int UnionCommand();
int SubtractCommand();
int IntersectCommand();
void HelpCommand();
void AboutCommand();
void OptionsCommand();
