#include "kvconsole.h"

#include <cstdio>
#include <cwctype>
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
    return !IsCancel(line);
}
bool ReadAnswer(const std::wstring& prompt, std::wstring& answer) {
    if (!ReadLine(prompt, answer)) return false;
    answer = Trimmed(answer);
    return true;
}
std::wstring Trimmed(const std::wstring& text) {
    const size_t first = text.find_first_not_of(L" \t");
    if (first == std::wstring::npos) return {};
    return text.substr(first, text.find_last_not_of(L" \t") - first + 1);
}
bool StartsWithNoCase(const std::wstring& text, const std::wstring& start) {
    if (start.empty() || start.size() > text.size()) return false;
    for (size_t i = 0; i < start.size(); ++i)
        if (towlower(static_cast<wint_t>(text[i])) != towlower(static_cast<wint_t>(start[i]))) return false;
    return true;
}
bool EqualsNoCase(const std::wstring& a, const std::wstring& b) {
    return a.size() == b.size() && (a.empty() || StartsWithNoCase(a, b));
}
bool IsCancel(const std::wstring& answer) {
    return EqualsNoCase(Trimmed(answer), kCancelToken);
}
Match MatchChoice(const std::vector<Choice>& choices, const std::wstring& answer) {
    Match match;
    if (answer.empty()) return match;
    for (size_t i = 0; i < choices.size(); ++i)
        if (EqualsNoCase(choices[i].text, answer) || choices[i].key == answer) return {i, 1};
    for (size_t i = 0; i < choices.size(); ++i)
        if (StartsWithNoCase(choices[i].text, answer) && match.count++ == 0) match.index = i;
    return match;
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
