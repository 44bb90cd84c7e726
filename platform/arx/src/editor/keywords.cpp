// Keyword input: acedInitGet sets the keywords of the next acedGetKword.
// A keyword's capital letters are its abbreviation; the user may type the
// abbreviation, the whole keyword or anything between, in any case. A list
// may hold local keywords, then "_" and the global ones in the same order;
// input with a leading '_' is matched against the global ones, and the
// global keyword is what the call hands back when there is one.
#include <cwchar>
#include <cwctype>
#include <sstream>
#include <string>
#include <vector>

#include "acedads.h"
#include "hoststate.h"
#include "kvconsole.h"

using kvhost::detail::Upper;

namespace {

constexpr int RSG_NONULL = 1;

struct Keywords {
    int flags = 0;
    std::vector<std::wstring> local;
    std::vector<std::wstring> global;
    bool set = false;
};

Keywords pending;

bool Matches(const std::wstring& keyword, const std::wstring& answer) {
    const std::wstring upperKeyword = Upper(keyword);
    const std::wstring upperAnswer = Upper(answer);
    if (upperAnswer.empty() || upperAnswer.size() > upperKeyword.size()) return false;
    if (upperKeyword.compare(0, upperAnswer.size(), upperAnswer) != 0) {
        // The abbreviation alone, where its capitals are not a prefix ("eXit" -> "X").
        std::wstring capitals;
        for (wchar_t c : keyword)
            if (iswupper(static_cast<wint_t>(c)) || iswdigit(static_cast<wint_t>(c))) capitals.push_back(c);
        return capitals == upperAnswer;
    }
    // A prefix must reach through the keyword's first run of capitals:
    // "LW" or more for "LWeight", "EX" or more for "eXit", so that "E"
    // is left to "Explode".
    size_t end = 0;
    while (end < keyword.size() && iswlower(static_cast<wint_t>(keyword[end])))
        ++end;
    if (end == keyword.size()) return true; // no capitals: any prefix
    while (end < keyword.size() && !iswlower(static_cast<wint_t>(keyword[end])))
        ++end;
    return upperAnswer.size() >= end;
}

} // namespace

bool kvhost::detail::KeywordMatches(const std::wstring& keyword, const std::wstring& answer) {
    return Matches(keyword, !answer.empty() && answer[0] == L'_' ? answer.substr(1) : answer);
}

int acedInitGet(int flags, const ACHAR* keywords) {
    pending = Keywords{};
    pending.flags = flags;
    pending.set = true;
    std::wistringstream words(keywords ? keywords : L"");
    std::wstring word;
    bool global = false;
    while (words >> word) {
        if (word == L"_") {
            global = true;
            continue;
        }
        (global ? pending.global : pending.local).push_back(word);
    }
    return RTNORM;
}

int acedGetKword(const ACHAR* prompt, ACHAR* result, size_t bufferLength) {
    const Keywords keywords = pending;
    pending = Keywords{};
    if (!result || bufferLength == 0) return RTERROR;
    for (;;) {
        std::wstring answer;
        if (!kvconsole::ReadAnswer(prompt ? prompt : L"", answer)) return RTCAN;
        if (answer.empty()) {
            if (keywords.flags & RSG_NONULL) {
                kvconsole::Write(L"\nRequires a keyword.\n");
                continue;
            }
            result[0] = L'\0';
            return RTNONE;
        }
        const bool wantsGlobal = answer[0] == L'_' && !keywords.global.empty();
        const std::wstring typed = wantsGlobal ? answer.substr(1) : answer;
        const std::vector<std::wstring>& list = wantsGlobal ? keywords.global : keywords.local;
        for (size_t i = 0; i < list.size(); ++i) {
            if (!Matches(list[i], typed)) continue;
            const std::wstring& chosen = i < keywords.global.size() ? keywords.global[i] : list[i];
            if (chosen.size() >= bufferLength) return RTERROR;
            std::wmemcpy(result, chosen.c_str(), chosen.size() + 1);
            return RTNORM;
        }
        kvconsole::Write(L"\nInvalid option keyword.\n");
    }
}

int acedGetKword(const ACHAR* prompt, ACHAR* result) {
    // The answer is one of the caller's own keywords, so a buffer that holds
    // the longest of them holds it.
    return acedGetKword(prompt, result, 512);
}
