// Message boxes and host system variables.
#include <cstdarg>
#include <cstdlib>
#include <cstring>

#include "utilities.h"

void ShowMessage(CString caption, UINT type, const wchar_t* format, ...) {
    CString text;
    va_list args;
    va_start(args, format);
    text.FormatV(format, args);
    va_end(args);
    MessageBoxW(adsw_acadMainWnd(), text, caption, type);
}

namespace {

// A result buffer that acutRelRb releases on every path.
struct ResultBuffer {
    explicit ResultBuffer(int kind) : rb(acutNewRb(kind)) {}
    ~ResultBuffer() {
        if (rb) acutRelRb(rb);
    }
    ResultBuffer(const ResultBuffer&) = delete;
    ResultBuffer& operator=(const ResultBuffer&) = delete;
    resbuf* rb;
};

} // namespace

int GetSysVar(const CString& name, double& value) {
    ResultBuffer buffer(RTREAL);
    if (!buffer.rb || acedGetVar(name, buffer.rb) != RTNORM) return 0;
    // Each getter is for variables of its own kind; another kind is refused.
    if (buffer.rb->restype != RTREAL) return 0;
    value = buffer.rb->resval.rreal;
    return 1;
}

int GetSysVar(const CString& name, int& value) {
    ResultBuffer buffer(RTSHORT);
    if (!buffer.rb || acedGetVar(name, buffer.rb) != RTNORM) return 0;
    if (buffer.rb->restype != RTSHORT) return 0;
    value = buffer.rb->resval.rint;
    return 1;
}

int GetSysVar(const CString& name, CString& value) {
    ResultBuffer buffer(RTSTR);
    if (!buffer.rb || acedGetVar(name, buffer.rb) != RTNORM) return 0;
    if (buffer.rb->restype != RTSTR) return 0;
    value = buffer.rb->resval.rstring ? buffer.rb->resval.rstring : L"";
    return 1;
}

int SetSysVar(const CString& name, double value) {
    ResultBuffer buffer(RTREAL);
    if (!buffer.rb) return 0;
    buffer.rb->resval.rreal = value;
    return acedSetVar(name, buffer.rb) == RTNORM ? 1 : 0;
}

int SetSysVar(const CString& name, int value) {
    ResultBuffer buffer(RTSHORT);
    if (!buffer.rb) return 0;
    buffer.rb->resval.rint = static_cast<short>(value);
    return acedSetVar(name, buffer.rb) == RTNORM ? 1 : 0;
}

int SetSysVar(const CString& name, const CString& value) {
    ResultBuffer buffer(RTSTR);
    if (!buffer.rb) return 0;
    // The buffer owns its copy: acutRelRb frees it with the buffer.
    auto* copy = static_cast<wchar_t*>(std::malloc((value.GetLength() + 1) * sizeof(wchar_t)));
    if (!copy) return 0;
    std::wmemcpy(copy, value.GetString(), value.GetLength() + 1);
    buffer.rb->resval.rstring = copy;
    return acedSetVar(name, buffer.rb) == RTNORM ? 1 : 0;
}
