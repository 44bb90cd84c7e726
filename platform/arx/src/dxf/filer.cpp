#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "dbfiler.h"
#include "utf8.h"

std::string_view AcDbDxfFiler::trimmed(std::string_view v) {
    while (!v.empty() && (v.front() == ' ' || v.front() == '\t'))
        v.remove_prefix(1);
    while (!v.empty() && (v.back() == ' ' || v.back() == '\t' || v.back() == '\r'))
        v.remove_suffix(1);
    return v;
}

double AcDbDxfFiler::toDouble(std::string_view value) {
    value = trimmed(value);
    if (value.empty()) return 0;
    char buffer[64];
    const size_t n = std::min(value.size(), sizeof buffer - 1);
    std::memcpy(buffer, value.data(), n);
    buffer[n] = 0;
    return std::strtod(buffer, nullptr);
}

long AcDbDxfFiler::toInt(std::string_view value) {
    value = trimmed(value);
    if (!value.empty() && value.front() == '+') value.remove_prefix(1);
    long out = 0;
    const auto result = std::from_chars(value.data(), value.data() + value.size(), out);
    if (result.ec == std::errc()) return out;
    // A real where an integer belongs is truncated; one beyond a long's
    // range goes to the nearer end, as a cast of it would be undefined.
    const double real = toDouble(value);
    if (std::isnan(real)) return 0;
    if (real <= static_cast<double>(std::numeric_limits<long>::min()))
        return std::numeric_limits<long>::min();
    if (real >= static_cast<double>(std::numeric_limits<long>::max()))
        return std::numeric_limits<long>::max();
    return static_cast<long>(real);
}

double AcDbDxfFiler::readDouble(const AcDbDxfTag& tag) const {
    const std::string_view text = trimmed(tag.value);
    char buffer[64];
    double value = 0;
    bool ok = !text.empty() && text.size() < sizeof buffer;
    if (ok) {
        std::memcpy(buffer, text.data(), text.size());
        buffer[text.size()] = 0;
        char* end = nullptr;
        value = std::strtod(buffer, &end);
        ok = end == buffer + text.size() && std::isfinite(value);
    }
    if (ok) return value;
    if (!m_badTag) m_badTag = &tag;
    return 0;
}

long AcDbDxfFiler::readInt(const AcDbDxfTag& tag) const {
    std::string_view text = trimmed(tag.value);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    long value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (!text.empty() && result.ec == std::errc() && result.ptr == text.data() + text.size()) return value;
    if (!m_badTag) m_badTag = &tag;
    return 0;
}

std::wstring AcDbDxfFiler::toText(std::string_view value) const {
    std::wstring text;
    if (m_version >= kR2007) {
        text = kvwin32::FromUtf8(std::string(value));
    } else {
        // ANSI_1252: the bytes as Latin-1, which agrees outside 0x80 to 0x9F.
        text.reserve(value.size());
        for (const char c : value)
            text += static_cast<wchar_t>(static_cast<unsigned char>(c));
    }
    // \U+XXXX escapes stand for characters the code page lacks.
    std::wstring out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == L'\\' && i + 7 <= text.size() && text.compare(i, 3, L"\\U+") == 0) {
            wchar_t* end = nullptr;
            const std::wstring hex = text.substr(i + 3, 4);
            const long cp = std::wcstol(hex.c_str(), &end, 16);
            if (end == hex.c_str() + 4) {
                out += static_cast<wchar_t>(cp);
                i += 6;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

void AcDbDxfFiler::writeString(int code, std::string_view value) {
    char buffer[16];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, code);
    m_out->append(buffer, result.ptr);
    *m_out += '\n';
    m_out->append(value.data(), value.size());
    *m_out += '\n';
}

void AcDbDxfFiler::writeText(int code, const std::wstring& value) {
    if (m_version >= kR2007) {
        writeString(code, kvwin32::ToUtf8(value));
        return;
    }
    std::string bytes;
    for (const wchar_t c : value) {
        if (c < 0x80 || (c >= 0xA0 && c < 0x100)) {
            bytes += static_cast<char>(c);
        } else {
            char escape[16];
            std::snprintf(escape, sizeof escape, "\\U+%04X", static_cast<unsigned>(c) & 0xFFFF);
            bytes += escape;
        }
    }
    writeString(code, bytes);
}

void AcDbDxfFiler::writeInt(int code, long value) {
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    writeString(code, std::string_view(buffer, static_cast<size_t>(result.ptr - buffer)));
}

void AcDbDxfFiler::writeDouble(int code, double value) {
    // Shortest text that reads back to the same double.
    char buffer[32];
    if (!std::isfinite(value)) value = 0;
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    std::string_view text(buffer, static_cast<size_t>(result.ptr - buffer));
    if (text.find_first_of(".e") == std::string_view::npos) {
        std::string withPoint(text);
        withPoint += ".0";
        writeString(code, withPoint);
    } else {
        writeString(code, text);
    }
}

void AcDbDxfFiler::writeHandle(int code, AcDbHandle handle) {
    wchar_t buffer[20];
    handle.getIntoAsciiBuffer(buffer, 20);
    std::string text;
    for (const wchar_t* p = buffer; *p; ++p)
        text += static_cast<char>(*p);
    writeString(code, text);
}

void AcDbDxfFiler::writePoint(int code, const AcGePoint3d& point) {
    writeDouble(code, point.x);
    writeDouble(code + 10, point.y);
    writeDouble(code + 20, point.z);
}

void AcDbDxfFiler::writeSubclass(const char* name) {
    if (m_version != kR12) writeString(100, name);
}

void AcDbDxfFiler::writeRaw(std::string_view bytes) {
    if (m_sink)
        m_sink->write(*m_out, bytes);
    else
        m_out->append(bytes.data(), bytes.size());
}
