#pragma once
// A console that answers prompts from a list and keeps everything shown, for
// tests that drive the command line, dialogs and forms.
#include <deque>
#include <string>
#include <vector>

#include "kvconsole.h"

class CannedConsole : public kvconsole::Backend {
  public:
    CannedConsole() = default;
    explicit CannedConsole(const std::vector<std::wstring>& lines) : answers(lines.begin(), lines.end()) {}
    std::deque<std::wstring> answers;
    std::wstring shown;
    void write(const std::wstring& text) override { shown += text; }
    bool readLine(const std::wstring& prompt, std::wstring& line) override {
        shown += prompt;
        if (answers.empty()) {
            m_ended = true;
            return false;
        }
        line = answers.front();
        answers.pop_front();
        shown += line + L"\n";
        return true;
    }
    bool ended() const override { return m_ended; }

  private:
    bool m_ended = false;
};

// A canned console that is the console's backend for as long as it lives,
// for tests without a host session.
class ScopedConsole final : public CannedConsole {
  public:
    explicit ScopedConsole(const std::vector<std::wstring>& lines) : CannedConsole(lines) {
        kvconsole::SetBackend(this);
    }
    ScopedConsole(const ScopedConsole&) = delete;
    ScopedConsole& operator=(const ScopedConsole&) = delete;
    ~ScopedConsole() override { kvconsole::SetBackend(nullptr); }
};
