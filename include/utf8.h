#pragma once
// Text crosses into POSIX as UTF-8; inside, the platform's text is wchar_t.
#include <string>

namespace kvwin32 {

__attribute__((visibility("default"))) std::string ToUtf8(const std::wstring& text);
__attribute__((visibility("default"))) std::string ToUtf8(const wchar_t* text);
// Invalid sequences become U+FFFD rather than stopping the conversion.
__attribute__((visibility("default"))) std::wstring FromUtf8(const std::string& bytes);

} // namespace kvwin32
