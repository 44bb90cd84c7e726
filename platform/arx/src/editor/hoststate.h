#pragma once
// What the pieces of the host runtime share with each other (not exported).
#include <string>

namespace kvhost::detail {

void ResetCommandStack();
void UnloadAllModules();
void ResetSystemVariables();
void ResetMenus();
void OpenFirstDocument();
void CloseDocuments();
void SetTempPrefix(const std::wstring& folder);
bool SameName(const std::wstring& a, const std::wstring& b);
std::wstring Upper(const std::wstring& text);
// Keyword matching of the command line: the capitals of a keyword are its
// abbreviation; any case; a leading '_' is the global keyword's mark.
bool KeywordMatches(const std::wstring& keyword, const std::wstring& answer);

} // namespace kvhost::detail
