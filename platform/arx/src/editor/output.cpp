#include <cstdlib>
#include <cwctype>

#include "acedads.h"
#include "hoststate.h"
#include "kvconsole.h"
#include "kvformat.h"

int acutPrintf(const ACHAR* format, ...) {
    std::wstring text;
    va_list args;
    va_start(args, format);
    const bool ok = kvwin32::VFormat(text, format, args);
    va_end(args);
    kvconsole::Write(text);
    return ok ? static_cast<int>(text.size()) : -1;
}

namespace {

// Result-buffer kinds whose value is a text owned by the buffer: RTSTR and
// the DXF group codes of texts, names and handles.
bool HoldsText(int type) {
    return type == RTSTR || (type >= 0 && type <= 9) || (type >= 100 && type <= 109) ||
           (type >= 300 && type <= 309) || (type >= 410 && type <= 419) || (type >= 430 && type <= 439) ||
           (type >= 470 && type <= 479) || type == 999 || (type >= 1000 && type <= 1003) ||
           (type >= 1005 && type <= 1009);
}

} // namespace

resbuf* acutNewRb(int type) {
    auto* rb = static_cast<resbuf*>(std::calloc(1, sizeof(resbuf)));
    if (rb) rb->restype = static_cast<short>(type);
    return rb;
}

int acutRelRb(resbuf* list) {
    while (list) {
        resbuf* next = list->rbnext;
        if (HoldsText(list->restype)) std::free(list->resval.rstring);
        std::free(list);
        list = next;
    }
    return RTNORM;
}

HWND adsw_acadMainWnd() {
    // The console is the host's one window; its handle is a fixed token.
    static char window;
    return reinterpret_cast<HWND>(&window);
}

namespace kvhost::detail {

bool SameName(const std::wstring& a, const std::wstring& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (towupper(static_cast<wint_t>(a[i])) != towupper(static_cast<wint_t>(b[i]))) return false;
    return true;
}

std::wstring Upper(const std::wstring& text) {
    std::wstring out = text;
    for (wchar_t& c : out)
        c = static_cast<wchar_t>(towupper(static_cast<wint_t>(c)));
    return out;
}

} // namespace kvhost::detail
