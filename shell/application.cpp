/*
 * Connects the module to its host. DllMain records the module instance and attaches the MFC
 * extension module; acrxEntryPoint forwards every host message to one constant-initialised
 * application object, built with the command table below. When the application initialises, it
 * loads a menu file that lies beside the module. The boolean commands rebuild the title before
 * running; help, about and options go straight to their handlers.
 */
#include "shell.h"

#include "acedads.h"
#include "acui.h"

HINSTANCE ModuleInstance = nullptr;
ExtensionModuleRecord ExtensionModule = {0, nullptr, {FALSE, nullptr, nullptr, nullptr, nullptr}};

// The data manager comes first among the module's static objects, so it is
// destroyed last.
AcApDataManager<CDocData> DocDataManager;

namespace {

// Each entry gives a group, a global name with its underscore, a local name, flags and a handler.
const ArxCommandEntry CommandTable[] = {
    {L"TVK_Kelvane", L"_KVUnion", L"KVUnion", ACRX_CMD_TRANSPARENT, CKelvaneApp::CmdUnion, nullptr, -1},
    {L"TVK_Kelvane", L"_KVSubtract", L"KVSubtract", ACRX_CMD_TRANSPARENT, CKelvaneApp::CmdSubtract, nullptr,
     -1},
    {L"TVK_Kelvane", L"_KVIntersect", L"KVIntersect", ACRX_CMD_TRANSPARENT, CKelvaneApp::CmdIntersect,
     nullptr, -1},
    {L"TVK_Kelvane", L"_KVHelp", L"KVHelp", ACRX_CMD_TRANSPARENT, CKelvaneApp::CmdHelp, nullptr, -1},
    {L"TVK_Kelvane", L"_KVAbout", L"KVAbout", ACRX_CMD_TRANSPARENT, CKelvaneApp::CmdAbout, nullptr, -1},
    {L"TVK_Kelvane", L"_KVOptions", L"KVOptions", ACRX_CMD_TRANSPARENT, CKelvaneApp::CmdOptions, nullptr, -1},
};

} // namespace

// A constexpr constructor is what lets ApplicationObject be constant-initialised, with its table
// in place before any static constructor runs.
constexpr CKelvaneApp::CKelvaneApp()
    : AcRxArxApp(&ModuleInstance, CommandTable,
                 static_cast<int>(sizeof CommandTable / sizeof CommandTable[0])) {}

// Constant-initialised: the object holds its initial values from the moment
// the module is mapped; static initialisation only registers its destructor.
CKelvaneApp ApplicationObject;

AcRx::AppRetCode CKelvaneApp::OnInitApp(void* packet) {
    // Base initialisation runs first; the menu is loaded whatever result it returns.
    const AcRx::AppRetCode result = AcRxArxApp::OnInitApp(packet);
    LoadAppMenu();
    return result;
}

AcRx::AppRetCode CKelvaneApp::OnUnloadApp(void* packet) {
    return AcRxArxApp::OnUnloadApp(packet);
}

void CKelvaneApp::CmdUnion() {
    BuildTitle();
    UnionCommand();
}
void CKelvaneApp::CmdSubtract() {
    BuildTitle();
    SubtractCommand();
}
void CKelvaneApp::CmdIntersect() {
    BuildTitle();
    IntersectCommand();
}
void CKelvaneApp::CmdHelp() {
    HelpCommand();
}
void CKelvaneApp::CmdAbout() {
    AboutCommand();
}
void CKelvaneApp::CmdOptions() {
    OptionsCommand();
}

CString FileBesideModule(const wchar_t* fileName) {
    // A path longer than the buffer is truncated; if the call fails, the buffer stays zeroed and
    // the result is just the file name.
    wchar_t modulePath[260] = {};
    GetModuleFileNameW(ModuleInstance, modulePath, 260);
    wchar_t drive[_MAX_DRIVE];
    wchar_t folder[_MAX_DIR];
    wchar_t name[_MAX_FNAME];
    wchar_t extension[_MAX_EXT];
    _wsplitpath(modulePath, drive, folder, name, extension);
    CString path;
    // The module's own name and extension are dropped: the drive ends with its colon and the
    // folder with a separator, so C:\dir\x.arx becomes C:\dir\Kelvane.mnu.
    path.Format(L"%s%s%s", drive, folder, fileName);
    return path;
}

void LoadAppMenu() {
    const CString menuPath = FileBesideModule(L"Kelvane.mnu");
    // Runs the host's menuload command with the path; RTNONE ends the argument list.
    acedCommand(RTSTR, L"_menuload", RTSTR, menuPath.GetString(), RTNONE);
    acedMenuCmd(L"P10=+Kelvane.pop1");
}

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) {
        ModuleInstance = instance;
        // The attached flag keeps a repeated attach from initialising the extension module twice.
        if (!ExtensionModule.attached) {
            ExtensionModule.attached = AfxInitExtensionModule(ExtensionModule.state, instance);
            if (ExtensionModule.attached) {
                ExtensionModule.resourceHandle = instance;
                // MFC keeps the library in its chain and deletes it when the
                // extension module is detached.
                new CDynLinkLibrary(ExtensionModule.state, FALSE);
            }
        }
        // Runs on each process attach, whether or not the extension module attached.
        InitAcUiDLL();
    } else if (reason == DLL_PROCESS_DETACH) {
        if (ExtensionModule.attached) {
            AfxTermExtensionModule(ExtensionModule.state, FALSE);
            ExtensionModule.attached = 0;
        }
    }
    return TRUE;
}

extern "C" AcRx::AppRetCode acrxEntryPoint(AcRx::AppMsgCode message, void* packet) {
    // Every host message, load and unload included, goes through the application object.
    return ApplicationObject.Dispatch(message, packet);
}

extern "C" int acrxGetApiVersion() {
    // Reports the API version the module was built against.
    return ACRX_API_VERSION;
}
