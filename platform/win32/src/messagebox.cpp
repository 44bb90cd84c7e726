#include <string>
#include <vector>

#include "kvconsole.h"
#include "windows.h"

namespace {

struct Button {
    const wchar_t* label;
    int id;
};

std::vector<Button> ButtonsOf(UINT type) {
    switch (type & 0x0F) {
    case MB_OKCANCEL:
        return {{L"OK", IDOK}, {L"Cancel", IDCANCEL}};
    case MB_ABORTRETRYIGNORE:
        return {{L"Abort", IDABORT}, {L"Retry", IDRETRY}, {L"Ignore", IDIGNORE}};
    case MB_YESNOCANCEL:
        return {{L"Yes", IDYES}, {L"No", IDNO}, {L"Cancel", IDCANCEL}};
    case MB_YESNO:
        return {{L"Yes", IDYES}, {L"No", IDNO}};
    case MB_RETRYCANCEL:
        return {{L"Retry", IDRETRY}, {L"Cancel", IDCANCEL}};
    default:
        return {{L"OK", IDOK}};
    }
}

const wchar_t* IconName(UINT type) {
    switch (type & 0xF0) {
    case MB_ICONERROR:
        return L"Error";
    case MB_ICONQUESTION:
        return L"Question";
    case MB_ICONWARNING:
        return L"Warning";
    case MB_ICONINFORMATION:
        return L"Information";
    default:
        return nullptr;
    }
}

} // namespace

int MessageBoxW(HWND, LPCWSTR text, LPCWSTR caption, UINT type) {
    std::wstring box = L"\n** ";
    box += caption ? caption : L"Error";
    if (const wchar_t* icon = IconName(type)) box += std::wstring(L" (") + icon + L")";
    box += L" **\n";
    box += text ? text : L"";
    box += L"\n";
    const std::vector<Button> buttons = ButtonsOf(type);
    if (buttons.size() == 1) {
        kvconsole::Write(box + L"[OK]\n");
        return IDOK;
    }
    kvconsole::Write(box);
    std::wstring choices;
    std::vector<kvconsole::Choice> labels;
    for (const Button& b : buttons) {
        choices += (choices.empty() ? L"" : L"/") + std::wstring(b.label);
        labels.push_back({b.label, {}});
    }
    // A box without a Cancel button answers its last button (No, Cancel,
    // Ignore) when the input ends, as closing the box would.
    int cancelAnswer = buttons.back().id;
    for (;;) {
        std::wstring answer;
        if (!kvconsole::ReadAnswer(L"[" + choices + L"]: ", answer)) return cancelAnswer;
        const kvconsole::Match match = kvconsole::MatchChoice(labels, answer);
        if (match.count == 1) return buttons[match.index].id;
        kvconsole::Write(L"Please answer " + choices + L".\n");
    }
}
