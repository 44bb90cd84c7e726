#include "kvconsole.h"

#include <cstdio>
#include <iostream>
#include <string>

#include "utf8.h"

namespace {

kvconsole::StreamBackend stdioBackend(std::cin, false);
kvconsole::Backend* current = &stdioBackend;

} // namespace

namespace kvconsole {

void StreamBackend::write(const std::wstring& text) {
    const std::string bytes = kvwin32::ToUtf8(text);
    std::fwrite(bytes.data(), 1, bytes.size(), stdout);
    std::fflush(stdout);
}

bool StreamBackend::readLine(const std::wstring& prompt, std::wstring& line) {
    write(prompt);
    std::string bytes;
    if (m_ended || !std::getline(m_input, bytes)) {
        m_ended = true;
        return false;
    }
    if (!bytes.empty() && bytes.back() == '\r') bytes.pop_back();
    line = kvwin32::FromUtf8(bytes);
    if (m_echo) write(line + L"\n");
    return true;
}

void Write(const std::wstring& text) {
    current->write(text);
}
bool ReadLine(const std::wstring& prompt, std::wstring& line) {
    if (!current->readLine(prompt, line)) return false;
    return line != kCancelToken;
}
bool InputEnded() {
    return current->ended();
}
void SetBackend(Backend* backend) {
    current = backend ? backend : &stdioBackend;
}
Backend* GetBackend() {
    return current;
}

} // namespace kvconsole
