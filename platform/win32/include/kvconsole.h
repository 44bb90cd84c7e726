#pragma once
// The terminal that stands in for the desktop: every command-line line,
// message box, prompt and dialog of the host and its modules is shown and
// answered through it. The console host installs a backend that reads a
// script or standard input; tests install one with canned answers.
#include <iosfwd>
#include <string>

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

// Installs a backend (not owned); null restores the standard streams.
__attribute__((visibility("default"))) void SetBackend(Backend* backend);
__attribute__((visibility("default"))) Backend* GetBackend();

} // namespace kvconsole
