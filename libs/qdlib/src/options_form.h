#pragma once
// The export options forms, shown and answered on the console as the host
// shows every dialog.
#include <string>
#include <vector>

namespace qdlib {

struct FormChoice {
    int value;
    const wchar_t* name; // answered by its number, its name or the start of its name
};

// Shows the title and the choices, the current value as default, and reads
// answers until one is valid. An empty answer keeps the value. Returns false
// when the user cancels or the input ends; `value` is then unchanged.
bool AskChoice(const wchar_t* title, const wchar_t* label, const std::vector<FormChoice>& choices,
               int defaultValue, int& value);

} // namespace qdlib
