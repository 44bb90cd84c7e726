// Keyword prompts: the prompt text in the host's usual form (choices in
// square brackets, the default in angle brackets); the host matches what is
// typed against the keyword list and asks again on anything else.
#include "utilities.h"

namespace {

// A keyword of a list has at most 19 characters; the host hands back one of
// them, so this buffer holds every answer.
const size_t AnswerLength = 20;

} // namespace

int GetYesNo(const CString& prompt, int& value) {
    if (acedInitGet(0, L"Yes No") != RTNORM) return 0;
    CString text;
    text.Format(L"%s [Yes/No] <%s>: ", (const wchar_t*)prompt, value ? L"Yes" : L"No");
    ACHAR answer[AnswerLength] = {};
    const int result = acedGetKword(text, answer, AnswerLength);
    if (result == RTNONE) return 1;
    if (result != RTNORM) return 0;
    const CString chosen(answer);
    if (chosen == L"Yes" || chosen == L"YES" || chosen == L"Y") {
        value = 1;
        return 1;
    }
    if (chosen == L"No" || chosen == L"NO" || chosen == L"N") {
        value = 0;
        return 1;
    }
    return 0;
}

int GetKeyword(const CString& prompt, const CString& keywords, CString& answer,
               const CString& defaultKeyword) {
    if (acedInitGet(0, keywords) != RTNORM) return 0;
    CString shown = keywords;
    shown.Replace(L" ", L"/");
    CString text;
    text.Format(L"%s [%s] ", (const wchar_t*)prompt, (const wchar_t*)shown);
    if (!defaultKeyword.IsEmpty()) {
        CString withDefault;
        withDefault.Format(L"%s<%s>", (const wchar_t*)text, (const wchar_t*)defaultKeyword);
        text = withDefault;
    }
    text += L": ";
    ACHAR chosen[AnswerLength] = {};
    const int result = acedGetKword(text, chosen, AnswerLength);
    if (result == RTNONE) {
        if (defaultKeyword.IsEmpty()) return 0;
        answer = defaultKeyword;
        return 1;
    }
    if (result != RTNORM) return 0;
    answer = chosen;
    return 1;
}
