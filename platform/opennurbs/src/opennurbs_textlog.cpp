#include "opennurbs.h"

#include <cstdarg>

ON_TextLog::ON_TextLog() : m_fp(stdout) {}
ON_TextLog::ON_TextLog(FILE* fp) : m_fp(fp) {}
ON_TextLog::ON_TextLog(std::string& text) : m_text(&text) {}

void ON_TextLog::Print(const char* format, ...) {
    if (!format) return;
    va_list args;
    va_start(args, format);
    if (m_text) {
        va_list copy;
        va_copy(copy, args);
        const int n = std::vsnprintf(nullptr, 0, format, copy);
        va_end(copy);
        if (n > 0) {
            const std::size_t old = m_text->size();
            m_text->resize(old + static_cast<std::size_t>(n) + 1);
            std::vsnprintf(&(*m_text)[old], static_cast<std::size_t>(n) + 1, format, args);
            m_text->resize(old + static_cast<std::size_t>(n));
        }
    } else if (m_fp) {
        std::vfprintf(m_fp, format, args);
    }
    va_end(args);
}
