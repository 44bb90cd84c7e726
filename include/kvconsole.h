#pragma once
// The terminal that stands in for the desktop: every command-line line,
// message box, prompt and dialog of the host and its modules is shown and
// answered through it. The console host installs a backend that reads a
// script or standard input; tests install one with canned answers.
#include <iosfwd>
#include <string>
#include <vector>

namespace kvconsole {

class Backend {
  public:
    virtual ~Backend() = default;
    virtual void write(const std::wstring& text) = 0;
    // Shows the prompt and reads one line without its line break. Returns
    // false when no input is left; every caller treats that as a cancel.
    virtual bool readLine(const std::wstring& prompt, std::wstring& line) = 0;
    // True once the input is exhausted (not merely cancelled).
    virtual bool ended() const { return false; }
};

// Lines from a stream (UTF-8, a trailing CR dropped), text out to standard
// output as UTF-8. With echo, each answer is written after its prompt, so the
// output of a script reads like a session.
class __attribute__((visibility("default"))) StreamBackend final : public Backend {
  public:
    StreamBackend(std::istream& input, bool echo) : m_input(input), m_echo(echo) {}
    void write(const std::wstring& text) override;
    bool readLine(const std::wstring& prompt, std::wstring& line) override;
    bool ended() const override { return m_ended; }

  private:
    std::istream& m_input;
    bool m_echo;
    bool m_ended = false;
};

// A line holding only this token cancels the prompt that reads it, as the
// Escape key does at the platform's command line.
inline constexpr const wchar_t* kCancelToken = L"^C";

__attribute__((visibility("default"))) void Write(const std::wstring& text);
// False for a cancel (the cancel token) and at the end of input.
__attribute__((visibility("default"))) bool ReadLine(const std::wstring& prompt, std::wstring& line);
__attribute__((visibility("default"))) bool InputEnded();

// Answers are matched the same way by every box, form and prompt: blanks
// around an answer do not count, nor does case.
__attribute__((visibility("default"))) std::wstring Trimmed(const std::wstring& text);
// True for the cancel token, in any case, with or without blanks around it.
__attribute__((visibility("default"))) bool IsCancel(const std::wstring& answer);
// ReadLine, then the answer without the blanks around it.
__attribute__((visibility("default"))) bool ReadAnswer(const std::wstring& prompt, std::wstring& answer);
// True when start is not empty and text begins with it, in any case.
__attribute__((visibility("default"))) bool StartsWithNoCase(const std::wstring& text,
                                                             const std::wstring& start);
__attribute__((visibility("default"))) bool EqualsNoCase(const std::wstring& a, const std::wstring& b);

// One of the choices a prompt offers: its text, and a key (an id, a number)
// that names it too when typed whole.
struct Choice {
    std::wstring text;
    std::wstring key;
};
// count 0: the answer names no choice; 1: it names choices[index]; more: it
// is the start of several. A choice whose text (in any case) or key is the
// whole answer wins over those it is only the start of.
struct Match {
    size_t index = 0;
    size_t count = 0;
};
__attribute__((visibility("default"))) Match MatchChoice(const std::vector<Choice>& choices,
                                                         const std::wstring& answer);

// Installs a backend (not owned); null restores the standard streams.
__attribute__((visibility("default"))) void SetBackend(Backend* backend);
__attribute__((visibility("default"))) Backend* GetBackend();

} // namespace kvconsole
