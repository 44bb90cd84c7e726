#include "options_form.h"

#include <cwctype>
#include <string>

#include "kvconsole.h"

namespace qdlib {

namespace {

std::wstring Trimmed(const std::wstring& text) {
    const size_t first = text.find_first_not_of(L" \t");
    if (first == std::wstring::npos) return std::wstring();
    return text.substr(first, text.find_last_not_of(L" \t") - first + 1);
}

bool StartsWithNoCase(const wchar_t* name, const std::wstring& typed) {
    size_t i = 0;
    for (; i < typed.size() && name[i]; ++i)
        if (std::towlower(name[i]) != std::towlower(typed[i])) return false;
    return i == typed.size();
}

} // namespace

bool AskChoice(const wchar_t* title, const wchar_t* label, const std::vector<FormChoice>& choices,
               int defaultValue, int& value) {
    const FormChoice* current = nullptr;
    for (const FormChoice& c : choices)
        if (c.value == value) current = &c;
    if (!current)
        for (const FormChoice& c : choices)
            if (c.value == defaultValue) current = &c;

    std::wstring form = std::wstring(L"\n** ") + title + L" **\n";
    for (const FormChoice& c : choices)
        form += (&c == current ? L" * " : L"   ") + std::to_wstring(c.value) + L"  " + c.name + L"\n";
    kvconsole::Write(form);
    const std::wstring prompt = std::wstring(label) + L" <" + current->name + L">: ";
    for (;;) {
        std::wstring answer;
        if (!kvconsole::ReadLine(prompt, answer)) return false;
        answer = Trimmed(answer);
        if (answer.empty()) {
            value = current->value;
            return true;
        }
        const FormChoice* chosen = nullptr;
        int matches = 0;
        for (const FormChoice& c : choices) {
            if (answer == std::to_wstring(c.value)) {
                chosen = &c;
                matches = 1;
                break;
            }
            if (StartsWithNoCase(c.name, answer)) {
                chosen = &c;
                ++matches;
            }
        }
        if (matches == 1) {
            value = chosen->value;
            return true;
        }
        std::wstring valid;
        for (const FormChoice& c : choices)
            valid += (valid.empty() ? L"" : L", ") + std::to_wstring(c.value) + L" (" + c.name + L")";
        kvconsole::Write(L"\nPlease answer " + valid + L", or press Enter to keep the value shown.\n");
    }
}

} // namespace qdlib
