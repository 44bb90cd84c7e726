#include "acedads.h"
#include "shell.h"

void HelpCommand() {
    BuildTitle();
    const CString helpPath = FileBesideModule(L"Kelvane.chm");
    const HINSTANCE result = ShellExecuteW(nullptr, L"open", helpPath, L"", nullptr, SW_SHOW);
    if (reinterpret_cast<intptr_t>(result) <= 32)
        MessageBoxW(adsw_acadMainWnd(), L"Error displaying Kelvane for AutoCAD help file.", ApplicationTitle,
                    0x30);
}
