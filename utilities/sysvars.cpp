// Message boxes and host system variables.
#include <cstdarg>
#include <cstdlib>
#include <cstring>

#include "object_guards.h"

void ShowMessage(CString caption, UINT type, const wchar_t* format, ...) {
    CString text;
    va_list args;
    va_start(args, format);
    text.FormatV(format, args);
    va_end(args);
    MessageBoxW(adsw_acadMainWnd(), text, caption, type);
}

int GetSysVar(const CString& name, double& value) {
    const ResultBuffer buffer = NewResultBuffer(RTREAL);
    if (!buffer || acedGetVar(name, buffer.get()) != RTNORM) return 0;
    // Each getter is for variables of its own kind; another kind is refused.
    if (buffer->restype != RTREAL) return 0;
    value = buffer->resval.rreal;
    return 1;
}

int GetSysVar(const CString& name, int& value) {
    const ResultBuffer buffer = NewResultBuffer(RTSHORT);
    if (!buffer || acedGetVar(name, buffer.get()) != RTNORM) return 0;
    if (buffer->restype != RTSHORT) return 0;
    value = buffer->resval.rint;
    return 1;
}

int GetSysVar(const CString& name, CString& value) {
    const ResultBuffer buffer = NewResultBuffer(RTSTR);
    if (!buffer || acedGetVar(name, buffer.get()) != RTNORM) return 0;
    if (buffer->restype != RTSTR) return 0;
    value = buffer->resval.rstring ? buffer->resval.rstring : L"";
    return 1;
}

int SetSysVar(const CString& name, double value) {
    const ResultBuffer buffer = NewResultBuffer(RTREAL);
    if (!buffer) return 0;
    buffer->resval.rreal = value;
    return acedSetVar(name, buffer.get()) == RTNORM ? 1 : 0;
}

int SetSysVar(const CString& name, int value) {
    const ResultBuffer buffer = NewResultBuffer(RTSHORT);
    if (!buffer) return 0;
    buffer->resval.rint = static_cast<short>(value);
    return acedSetVar(name, buffer.get()) == RTNORM ? 1 : 0;
}

int SetSysVar(const CString& name, const CString& value) {
    const ResultBuffer buffer = NewResultBuffer(RTSTR);
    if (!buffer) return 0;
    // The buffer owns its copy: acutRelRb frees it with the buffer.
    auto* copy = static_cast<wchar_t*>(std::malloc((value.GetLength() + 1) * sizeof(wchar_t)));
    if (!copy) return 0;
    std::wmemcpy(copy, value.GetString(), value.GetLength() + 1);
    buffer->resval.rstring = copy;
    return acedSetVar(name, buffer.get()) == RTNORM ? 1 : 0;
}
