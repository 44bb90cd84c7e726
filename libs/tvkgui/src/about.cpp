#include "TVKGUI.h"

void TVKGUIUtils::About(const CString& text, HWND* owner) {
    MessageBoxW(owner ? *owner : nullptr, text, L"About", MB_OK | MB_ICONINFORMATION);
}
