#include "acedads.h"
#include "shell.h"

void HelpCommand() {
    BuildTitle();
    wchar_t modulePath[260] = {};
    GetModuleFileNameW(ModuleInstance, modulePath, 260);
    wchar_t drive[_MAX_DRIVE];
    wchar_t folder[_MAX_DIR];
    wchar_t name[_MAX_FNAME];
    wchar_t extension[_MAX_EXT];
    _wsplitpath(modulePath, drive, folder, name, extension);
    CString helpPath;
    helpPath.Format(L"%s%sKelvane.chm", drive, folder);
    const HINSTANCE result = ShellExecuteW(nullptr, L"open", helpPath, L"", nullptr, SW_SHOW);
    if (reinterpret_cast<intptr_t>(result) <= 32)
        MessageBoxW(adsw_acadMainWnd(), L"Error displaying Kelvane for AutoCAD help file.", ApplicationTitle,
                    0x30);
}
