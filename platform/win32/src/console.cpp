#include "kvconsole.h"

#include <cstdio>
#include <iostream>
#include <string>

#include "utf8.h"

namespace {

// Standard streams: text goes out as UTF-8, answers come in as UTF-8 lines.
class StdioBackend final : public kvconsole::Backend {
  public:
    void write(const std::wstring& text) override {
        const std::string bytes = kvwin32::ToUtf8(text);
        std::fwrite(bytes.data(), 1, bytes.size(), stdout);
        std::fflush(stdout);
    }
    bool readLine(const std::wstring& prompt, std::wstring& line) override {
        write(prompt);
        std::string bytes;
        if (!std::getline(std::cin, bytes)) {
            m_ended = true;
            return false;
        }
        if (!bytes.empty() && bytes.back() == '\r') bytes.pop_back();
        line = kvwin32::FromUtf8(bytes);
        return true;
    }
    bool ended() const override { return m_ended; }

  private:
    bool m_ended = false;
};

StdioBackend stdioBackend;
kvconsole::Backend* current = &stdioBackend;

} // namespace

namespace kvconsole {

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
