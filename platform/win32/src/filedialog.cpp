#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cwchar>
#include <string>
#include <vector>

#include "commdlg.h"
#include "kvconsole.h"
#include "kvformat.h"
#include "utf8.h"

namespace {

DWORD extendedError = 0;

struct FileType {
    std::wstring description;
    std::wstring patterns;
};

// The filter is pairs of zero-terminated texts, ended by an empty one.
std::vector<FileType> FileTypes(LPCWSTR filter) {
    std::vector<FileType> types;
    if (!filter) return types;
    while (*filter) {
        FileType type;
        type.description = filter;
        filter += type.description.size() + 1;
        if (!*filter) break;
        type.patterns = filter;
        filter += type.patterns.size() + 1;
        types.push_back(type);
    }
    return types;
}

// A name may be typed in quotes, as the platform's dialog takes it.
std::wstring Unquoted(std::wstring out) {
    if (out.size() >= 2 && out.front() == L'"' && out.back() == L'"') out = out.substr(1, out.size() - 2);
    return out;
}

size_t NameStart(const std::wstring& path) {
    const size_t separator = path.find_last_of(L"/\\");
    return separator == std::wstring::npos ? 0 : separator + 1;
}

// Index of the extension (after its dot) in path, or 0 for none.
size_t ExtensionStart(const std::wstring& path) {
    const size_t name = NameStart(path);
    const size_t dot = path.rfind(L'.');
    if (dot == std::wstring::npos || dot < name || dot + 1 >= path.size()) return 0;
    return dot + 1;
}

std::wstring CurrentFolder() {
    char buffer[PATH_MAX];
    return getcwd(buffer, sizeof buffer) ? kvwin32::FromUtf8(buffer) : L".";
}

// A typed name as a full path: relative names are taken from the initial
// folder or the current one, separators become '/'.
std::wstring FullPath(std::wstring name, LPCWSTR initialFolder) {
    for (wchar_t& c : name)
        if (c == L'\\') c = L'/';
    if (!name.empty() && name.front() == L'/') return name;
    std::wstring folder = initialFolder && *initialFolder
                              ? kvwin32::FromUtf8(kvwin32::ToPosixPath(initialFolder))
                              : CurrentFolder();
    if (folder.empty() || folder.back() != L'/') folder += L'/';
    while (name.compare(0, 2, L"./") == 0)
        name.erase(0, 2);
    return folder + name;
}

enum class Kind { missing, file, folder };
Kind KindOf(const std::wstring& path) {
    struct stat info;
    if (stat(kvwin32::ToUtf8(path).c_str(), &info) != 0) return Kind::missing;
    return S_ISDIR(info.st_mode) ? Kind::folder : Kind::file;
}

void Warn(const OPENFILENAMEW& ofn, const wchar_t* caption, const std::wstring& text) {
    MessageBoxW(ofn.hwndOwner, text.c_str(), caption, MB_OK | MB_ICONWARNING);
}

BOOL RunFileForm(LPOPENFILENAMEW ofn, bool save) {
    extendedError = 0;
    if (!ofn || !ofn->lpstrFile || ofn->nMaxFile == 0) {
        extendedError = 0xFFFF; // CDERR_DIALOGFAILURE
        return FALSE;
    }
    const wchar_t* title = ofn->lpstrTitle && *ofn->lpstrTitle ? ofn->lpstrTitle
                           : save                              ? L"Save As"
                                                               : L"Open";
    const std::vector<FileType> types = FileTypes(ofn->lpstrFilter);
    DWORD typeIndex = ofn->nFilterIndex >= 1 && ofn->nFilterIndex <= types.size() ? ofn->nFilterIndex : 1;

    std::wstring defaultName = ofn->lpstrFile;
    const std::wstring defaultExtension = ofn->lpstrDefExt ? ofn->lpstrDefExt : L"";
    if (!defaultName.empty() && !ExtensionStart(defaultName) && !defaultExtension.empty())
        defaultName += L"." + defaultExtension;

    std::wstring form = L"\n** " + std::wstring(title) + L" **\n";
    if (!types.empty()) {
        form += L"File types:\n";
        for (size_t i = 0; i < types.size(); ++i)
            form += kvwin32::Format(L"  [%d] %s\n", static_cast<int>(i + 1), types[i].description.c_str());
    }
    kvconsole::Write(form);
    const std::wstring prompt = (types.empty() ? std::wstring(L"File name") : L"File name or [file type]") +
                                (defaultName.empty() ? L"" : L" <" + defaultName + L">") + L": ";
    for (;;) {
        std::wstring answer;
        if (!kvconsole::ReadAnswer(prompt, answer)) return FALSE;
        answer = Unquoted(answer);
        // "[n]" picks the file type listed under that number.
        if (answer.size() >= 3 && answer.front() == L'[' && answer.back() == L']' && !types.empty()) {
            const std::wstring number = answer.substr(1, answer.size() - 2);
            wchar_t* end = nullptr;
            const long index = std::wcstol(number.c_str(), &end, 10);
            if (end && !*end && index >= 1 && index <= static_cast<long>(types.size())) {
                typeIndex = static_cast<DWORD>(index);
                kvconsole::Write(L"File type: " + types[typeIndex - 1].description + L"\n");
            } else {
                kvconsole::Write(kvwin32::Format(L"Please give a file type from [1] to [%d].\n",
                                                 static_cast<int>(types.size())));
            }
            continue;
        }
        if (answer.empty()) answer = defaultName;
        if (answer.empty()) {
            kvconsole::Write(L"Please type a file name.\n");
            continue;
        }
        const std::wstring typed = FullPath(answer, ofn->lpstrInitialDir);
        if (typed.back() == L'/' || KindOf(typed) == Kind::folder) {
            Warn(*ofn, title, typed + L"\nThis is a folder. Please type a file name.");
            continue;
        }
        const std::wstring path =
            ExtensionStart(typed) || defaultExtension.empty() ? typed : typed + L"." + defaultExtension;
        const size_t nameStart = NameStart(path);
        const std::wstring name = path.substr(nameStart);
        const std::wstring folder = path.substr(0, nameStart);
        if (KindOf(path) == Kind::folder) {
            Warn(*ofn, title, path + L"\nThis is a folder. Please type a file name.");
            continue;
        }
        if (KindOf(folder) != Kind::folder) {
            Warn(*ofn, title, folder + L"\nPath does not exist.\nCheck the path and try again.");
            continue;
        }
        const bool exists = KindOf(path) == Kind::file;
        if (!save && (ofn->Flags & OFN_FILEMUSTEXIST) && !exists) {
            Warn(*ofn, title, name + L"\nFile not found.\nCheck the file name and try again.");
            continue;
        }
        if (save && exists && (ofn->Flags & OFN_OVERWRITEPROMPT)) {
            const std::wstring question = name + L" already exists.\nDo you want to replace it?";
            if (MessageBoxW(ofn->hwndOwner, question.c_str(), L"Confirm Save As",
                            MB_YESNO | MB_ICONWARNING) != IDYES)
                continue;
        }
        if (path.size() + 1 > ofn->nMaxFile) {
            extendedError = FNERR_BUFFERTOOSMALL;
            return FALSE;
        }
        wmemcpy(ofn->lpstrFile, path.c_str(), path.size() + 1);
        ofn->nFileOffset = static_cast<WORD>(nameStart);
        ofn->nFileExtension = static_cast<WORD>(ExtensionStart(path));
        ofn->nFilterIndex = typeIndex;
        if (ofn->lpstrFileTitle && ofn->nMaxFileTitle > name.size())
            wmemcpy(ofn->lpstrFileTitle, name.c_str(), name.size() + 1);
        return TRUE;
    }
}

} // namespace

BOOL GetSaveFileNameW(LPOPENFILENAMEW ofn) {
    return RunFileForm(ofn, true);
}
BOOL GetOpenFileNameW(LPOPENFILENAMEW ofn) {
    return RunFileForm(ofn, false);
}
DWORD CommDlgExtendedError() {
    return extendedError;
}
