#include <algorithm>
#include <map>
#include <memory>

#include "afxwin.h"

namespace {

// MFC's chain of extension modules; the objects are MFC's once created.
std::vector<CDynLinkLibrary*>& Chain() {
    static std::vector<CDynLinkLibrary*> chain;
    return chain;
}

HINSTANCE resourceHandle = nullptr;

} // namespace

BOOL AfxInitExtensionModule(AFX_EXTENSION_MODULE& state, HMODULE module) {
    if (!module) return FALSE;
    state.hModule = module;
    state.hResource = module;
    state.bInitialized = TRUE;
    return TRUE;
}

void AfxTermExtensionModule(AFX_EXTENSION_MODULE& state, BOOL all) {
    auto& chain = Chain();
    std::vector<CDynLinkLibrary*> doomed;
    for (CDynLinkLibrary* library : chain)
        if (all || library->m_hModule == state.hModule) doomed.push_back(library);
    for (CDynLinkLibrary* library : doomed)
        delete library; // the destructor unlinks it
    state.bInitialized = FALSE;
}

CDynLinkLibrary::CDynLinkLibrary(AFX_EXTENSION_MODULE& state, BOOL system)
    : m_hModule(state.hModule), m_hResource(state.hResource), m_bSystem(system) {
    Chain().push_back(this);
}

CDynLinkLibrary::~CDynLinkLibrary() {
    auto& chain = Chain();
    chain.erase(std::remove(chain.begin(), chain.end(), this), chain.end());
}

std::vector<CDynLinkLibrary*> AfxDynLinkLibraries() {
    return Chain();
}

HINSTANCE AfxGetResourceHandle() {
    return resourceHandle;
}
void AfxSetResourceHandle(HINSTANCE resource) {
    resourceHandle = resource;
}

CWnd* CWnd::FromHandle(HWND handle) {
    if (!handle) return nullptr;
    static std::map<HWND, std::unique_ptr<CWnd>> wrappers;
    auto& wrapper = wrappers[handle];
    if (!wrapper) wrapper = std::make_unique<CWnd>(handle);
    return wrapper.get();
}

int CWnd::MessageBox(const wchar_t* text, const wchar_t* caption, UINT type) {
    return MessageBoxW(GetSafeHwnd(), text, caption, type);
}
