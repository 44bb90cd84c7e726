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

} // namespace kvhost::detail
