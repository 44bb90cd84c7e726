#include "options_form.h"

#include <string>

#include "kvconsole.h"

namespace qdlib {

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
    std::vector<kvconsole::Choice> names;
    for (const FormChoice& c : choices)
        names.push_back({c.name, std::to_wstring(c.value)});
    for (;;) {
        std::wstring answer;
        if (!kvconsole::ReadAnswer(prompt, answer)) return false;
        if (answer.empty()) {
            value = current->value;
            return true;
        }
        const kvconsole::Match match = kvconsole::MatchChoice(names, answer);
        if (match.count == 1) {
            value = choices[match.index].value;
            return true;
        }
        std::wstring valid;
        for (const FormChoice& c : choices)
            valid += (valid.empty() ? L"" : L", ") + std::to_wstring(c.value) + L" (" + c.name + L")";
        kvconsole::Write(L"\nPlease answer " + valid + L", or press Enter to keep the value shown.\n");
    }
}

} // namespace qdlib
