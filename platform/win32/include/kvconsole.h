#pragma once
// The terminal that stands in for the desktop: every command-line line,
// message box, prompt and dialog of the host and its modules is shown and
// answered through it. The console host installs a backend that reads a
// script or standard input; tests install one with canned answers.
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
