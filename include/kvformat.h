#pragma once
// The platform's wide printf rules, shared by _vsnwprintf, CString::Format
// and acutPrintf (see windows.h for the conversions).
#include <cstdarg>
#include <string>

namespace kvwin32 {

// Appends the formatted text to out. Returns false for a malformed format
// (then out holds what came before the fault).
__attribute__((visibility("default"))) bool VFormat(std::wstring& out, const wchar_t* format, va_list args);
__attribute__((visibility("default"))) std::wstring Format(const wchar_t* format, ...);

// A platform path ('\' or '/' separators) as a POSIX path in UTF-8.
__attribute__((visibility("default"))) std::string ToPosixPath(const std::wstring& path);

} // namespace kvwin32
