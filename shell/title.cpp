#include "object_guards.h"
#include "shell.h"

const std::wstring HostReleaseNames[13] = {
    L"AutoCAD ????", L"AutoCAD 2000", L"AutoCAD 2000i", L"AutoCAD 2002", L"AutoCAD 2004",
    L"AutoCAD 2005", L"AutoCAD 2006", L"AutoCAD 2007",  L"AutoCAD 2008", L"AutoCAD 2009",
    L"AutoCAD 2010", L"AutoCAD 2011", L"AutoCAD 2012",
};

wchar_t ApplicationTitle[256] = {};

int GetHostVersionIndex() {
    std::wstring version;
    const ResultBuffer buffer = NewResultBuffer(RTSTR);
    if (buffer && acedGetVar(L"_VERNUM", buffer.get()) == RTNORM && buffer->restype == RTSTR &&
        buffer->resval.rstring)
        version = buffer->resval.rstring;
    // The first letter of _VERNUM names the release, upper case only.
    static const wchar_t releaseLetters[] = L"TUKVNZABCDEF";
    const wchar_t first = version.empty() ? L'\0' : version[0];
    for (int i = 0; releaseLetters[i]; ++i)
        if (releaseLetters[i] == first) return i + 1;
    return 0;
}

void BuildTitle() {
    const int index = GetHostVersionIndex();
    swprintf_s(ApplicationTitle, 256, L"%s %s version %d.%d", L"Kelvane for", HostReleaseNames[index].c_str(),
               1, 0);
}

int CheckHostVersion(int expected) {
    if (GetHostVersionIndex() == expected) return 1;
    CString message;
    message.Format(L"This plug-in is designed to work with %s based products only",
                   HostReleaseNames[expected].c_str());
    MessageBoxW(adsw_acadMainWnd(), message, L"Incompatible AutoCAD Version", 0x30);
    return 0;
}
