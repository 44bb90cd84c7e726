#include "kvformat.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <cwctype>
#include <string>

#include "utf8.h"
#include "windows.h"

namespace {

enum class Length { None, Char, Short, Long, LongLong, IntMax, Size, PtrDiff, LongDouble, Wide };

void Pad(std::wstring& out, const std::wstring& body, int width, bool left, wchar_t fill = L' ') {
    const int padding = width > static_cast<int>(body.size()) ? width - static_cast<int>(body.size()) : 0;
    if (!left) out.append(static_cast<size_t>(padding), fill);
    out += body;
    if (left) out.append(static_cast<size_t>(padding), L' ');
}

// Numbers are formatted by the C library from a narrow copy of the conversion directive.
template <typename T> void AppendNumber(std::wstring& out, const std::string& spec, T value) {
    char small[128];
    const int n = std::snprintf(small, sizeof small, spec.c_str(), value);
    if (n < 0) return;
    if (static_cast<size_t>(n) < sizeof small) {
        out.append(small, small + n);
        return;
    }
    std::string big(static_cast<size_t>(n) + 1, '\0');
    std::snprintf(big.data(), big.size(), spec.c_str(), value);
    out.append(big.begin(), big.begin() + n);
}

} // namespace

namespace kvwin32 {

bool VFormat(std::wstring& out, const wchar_t* format, va_list args) {
    if (!format) return false;
    const wchar_t* p = format;
    while (*p) {
        if (*p != L'%') {
            out.push_back(*p++);
            continue;
        }
        ++p;
        if (*p == L'%') {
            out.push_back(L'%');
            ++p;
            continue;
        }
        std::string flags;
        while (*p == L'-' || *p == L'+' || *p == L' ' || *p == L'#' || *p == L'0')
            flags.push_back(static_cast<char>(*p++));
        int width = -1;
        if (*p == L'*') {
            width = va_arg(args, int);
            if (width < 0) {
                flags.push_back('-');
                width = -width;
            }
            ++p;
        } else if (*p >= L'0' && *p <= L'9') {
            width = 0;
            while (*p >= L'0' && *p <= L'9')
                width = width * 10 + (*p++ - L'0');
        }
        int precision = -1;
        if (*p == L'.') {
            ++p;
            precision = 0;
            if (*p == L'*') {
                precision = va_arg(args, int);
                if (precision < 0) precision = -1;
                ++p;
            } else {
                while (*p >= L'0' && *p <= L'9')
                    precision = precision * 10 + (*p++ - L'0');
            }
        }
        Length length = Length::None;
        if (p[0] == L'I' && p[1] == L'6' && p[2] == L'4') {
            length = Length::LongLong;
            p += 3;
        } else if (p[0] == L'I' && p[1] == L'3' && p[2] == L'2') {
            p += 3;
        } else if (p[0] == L'I') {
            length = Length::Size;
            ++p;
        } else if (p[0] == L'h' && p[1] == L'h') {
            length = Length::Char;
            p += 2;
        } else if (p[0] == L'h') {
            length = Length::Short;
            ++p;
        } else if (p[0] == L'l' && p[1] == L'l') {
            length = Length::LongLong;
            p += 2;
        } else if (p[0] == L'l') {
            length = Length::Long;
            ++p;
        } else if (p[0] == L'w') {
            length = Length::Wide;
            ++p;
        } else if (p[0] == L'j') {
            length = Length::IntMax;
            ++p;
        } else if (p[0] == L'z') {
            length = Length::Size;
            ++p;
        } else if (p[0] == L't') {
            length = Length::PtrDiff;
            ++p;
        } else if (p[0] == L'L') {
            length = Length::LongDouble;
            ++p;
        }
        const wchar_t conversion = *p;
        if (!conversion) return false;
        ++p;
        const bool left = flags.find('-') != std::string::npos;
        std::string spec = "%" + flags;
        if (width >= 0) spec += std::to_string(width);
        if (precision >= 0) spec += "." + std::to_string(precision);

        switch (conversion) {
        case L'c':
        case L'C': {
            const bool wide = conversion == L'c' ? length != Length::Short
                                                 : (length == Length::Long || length == Length::Wide);
            const int value = va_arg(args, int);
            const wchar_t ch =
                wide ? static_cast<wchar_t>(value) : static_cast<wchar_t>(static_cast<unsigned char>(value));
            Pad(out, std::wstring(1, ch), width, left);
            break;
        }
        case L's':
        case L'S': {
            const bool wide = conversion == L's' ? length != Length::Short
                                                 : (length == Length::Long || length == Length::Wide);
            std::wstring text;
            if (wide) {
                const wchar_t* s = va_arg(args, const wchar_t*);
                text = s ? s : L"(null)";
            } else {
                const char* s = va_arg(args, const char*);
                text = s ? FromUtf8(s) : L"(null)";
            }
            if (precision >= 0 && text.size() > static_cast<size_t>(precision))
                text.resize(static_cast<size_t>(precision));
            Pad(out, text, width, left);
            break;
        }
        case L'd':
        case L'i': {
            long long value = 0;
            switch (length) {
            case Length::Char:
                value = static_cast<signed char>(va_arg(args, int));
                break;
            case Length::Short:
                value = static_cast<short>(va_arg(args, int));
                break;
            case Length::Long:
                value = va_arg(args, long);
                break;
            case Length::LongLong:
                value = va_arg(args, long long);
                break;
            case Length::IntMax:
                value = va_arg(args, intmax_t);
                break;
            case Length::Size:
                value = static_cast<long long>(va_arg(args, size_t));
                break;
            case Length::PtrDiff:
                value = va_arg(args, ptrdiff_t);
                break;
            default:
                value = va_arg(args, int);
                break;
            }
            AppendNumber(out, spec + "lld", value);
            break;
        }
        case L'u':
        case L'o':
        case L'x':
        case L'X': {
            unsigned long long value = 0;
            switch (length) {
            case Length::Char:
                value = static_cast<unsigned char>(va_arg(args, unsigned));
                break;
            case Length::Short:
                value = static_cast<unsigned short>(va_arg(args, unsigned));
                break;
            case Length::Long:
                value = va_arg(args, unsigned long);
                break;
            case Length::LongLong:
                value = va_arg(args, unsigned long long);
                break;
            case Length::IntMax:
                value = va_arg(args, uintmax_t);
                break;
            case Length::Size:
                value = va_arg(args, size_t);
                break;
            case Length::PtrDiff:
                value = static_cast<unsigned long long>(va_arg(args, ptrdiff_t));
                break;
            default:
                value = va_arg(args, unsigned);
                break;
            }
            AppendNumber(out, spec + "ll" + static_cast<char>(conversion), value);
            break;
        }
        case L'e':
        case L'E':
        case L'f':
        case L'F':
        case L'g':
        case L'G':
        case L'a':
        case L'A':
            if (length == Length::LongDouble)
                AppendNumber(out, spec + "L" + static_cast<char>(conversion), va_arg(args, long double));
            else
                AppendNumber(out, spec + static_cast<char>(conversion), va_arg(args, double));
            break;
        case L'p': {
            // The platform prints pointers as zero-padded upper-case hex digits.
            const auto value = reinterpret_cast<uintptr_t>(va_arg(args, void*));
            char digits[32];
            std::snprintf(digits, sizeof digits, "%016llX", static_cast<unsigned long long>(value));
            Pad(out, FromUtf8(digits), width, left);
            break;
        }
        default:
            // %n and unknown conversions: the platform's invalid-parameter case.
            return false;
        }
    }
    return true;
}

std::wstring Format(const wchar_t* format, ...) {
    std::wstring out;
    va_list args;
    va_start(args, format);
    VFormat(out, format, args);
    va_end(args);
    return out;
}

std::string ToPosixPath(const std::wstring& path) {
    std::wstring posix = path;
    for (wchar_t& c : posix)
        if (c == L'\\') c = L'/';
    return ToUtf8(posix);
}

} // namespace kvwin32

int _vscwprintf(const wchar_t* format, va_list args) {
    std::wstring out;
    if (!kvwin32::VFormat(out, format, args)) return -1;
    return static_cast<int>(out.size());
}

int _vsnwprintf(wchar_t* buffer, size_t count, const wchar_t* format, va_list args) {
    std::wstring out;
    if (!buffer || !kvwin32::VFormat(out, format, args)) return -1;
    if (out.size() > count) {
        wmemcpy(buffer, out.data(), count);
        return -1;
    }
    wmemcpy(buffer, out.data(), out.size());
    if (out.size() < count) buffer[out.size()] = L'\0';
    return static_cast<int>(out.size());
}

int _snwprintf(wchar_t* buffer, size_t count, const wchar_t* format, ...) {
    va_list args;
    va_start(args, format);
    const int n = _vsnwprintf(buffer, count, format, args);
    va_end(args);
    return n;
}

int vswprintf_s(wchar_t* buffer, size_t size, const wchar_t* format, va_list args) {
    if (!buffer || size == 0) return -1;
    std::wstring out;
    if (!kvwin32::VFormat(out, format, args) || out.size() >= size) {
        buffer[0] = L'\0';
        return -1;
    }
    wmemcpy(buffer, out.c_str(), out.size() + 1);
    return static_cast<int>(out.size());
}

int swprintf_s(wchar_t* buffer, size_t size, const wchar_t* format, ...) {
    va_list args;
    va_start(args, format);
    const int n = vswprintf_s(buffer, size, format, args);
    va_end(args);
    return n;
}

int _wcsicmp(const wchar_t* a, const wchar_t* b) {
    for (;; ++a, ++b) {
        const wint_t ca = towlower(static_cast<wint_t>(*a));
        const wint_t cb = towlower(static_cast<wint_t>(*b));
        if (ca != cb) return ca < cb ? -1 : 1;
        if (!ca) return 0;
    }
}

int _wcsnicmp(const wchar_t* a, const wchar_t* b, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        const wint_t ca = towlower(static_cast<wint_t>(a[i]));
        const wint_t cb = towlower(static_cast<wint_t>(b[i]));
        if (ca != cb) return ca < cb ? -1 : 1;
        if (!ca) return 0;
    }
    return 0;
}
