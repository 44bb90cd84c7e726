#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <map>
#include <memory>
#include <random>
#include <string>

#include "kvformat.h"
#include "utf8.h"
#include "windows.h"

extern char** environ;

namespace {

bool IsSeparator(wchar_t c) {
    return c == L'\\' || c == L'/';
}

void CopyPart(wchar_t* out, size_t limit, const wchar_t* begin, const wchar_t* end) {
    if (!out) return;
    const size_t n = std::min(static_cast<size_t>(end - begin), limit - 1);
    wmemcpy(out, begin, n);
    out[n] = L'\0';
}

bool DirectoryExists(const std::string& path) {
    struct stat info;
    return !path.empty() && stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool WildcardMatch(const wchar_t* pattern, const wchar_t* name) {
    // Iterative '*' matching with one back-tracking point: linear enough for file names.
    const wchar_t* star = nullptr;
    const wchar_t* resume = nullptr;
    while (*name) {
        if (*pattern == L'*') {
            star = pattern++;
            resume = name;
        } else if (*pattern == L'?' || (*pattern && towlower(static_cast<wint_t>(*pattern)) ==
                                                        towlower(static_cast<wint_t>(*name)))) {
            ++pattern;
            ++name;
        } else if (star) {
            pattern = star + 1;
            name = ++resume;
        } else {
            return false;
        }
    }
    while (*pattern == L'*')
        ++pattern;
    return !*pattern;
}

struct FindState {
    DIR* dir = nullptr;
    std::string folder;
    std::wstring pattern;
    ~FindState() {
        if (dir) closedir(dir);
    }
};

std::map<HANDLE, std::unique_ptr<FindState>>& Searches() {
    static std::map<HANDLE, std::unique_ptr<FindState>> searches;
    return searches;
}

FILETIME ToFileTime(const timespec& t) {
    // 100-nanosecond ticks since 1601-01-01, the platform's file time.
    const unsigned long long ticks =
        (static_cast<unsigned long long>(t.tv_sec) + 11644473600ULL) * 10000000ULL +
        static_cast<unsigned long long>(t.tv_nsec) / 100;
    return FILETIME{static_cast<DWORD>(ticks & 0xFFFFFFFFu), static_cast<DWORD>(ticks >> 32)};
}

bool NextMatch(FindState& state, LPWIN32_FIND_DATAW data) {
    while (dirent* entry = readdir(state.dir)) {
        const std::wstring name = kvwin32::FromUtf8(entry->d_name);
        if (name.size() >= MAX_PATH || !WildcardMatch(state.pattern.c_str(), name.c_str())) continue;
        struct stat info;
        const std::string full = state.folder + "/" + entry->d_name;
        if (stat(full.c_str(), &info) != 0) continue;
        std::memset(data, 0, sizeof *data);
        data->dwFileAttributes = S_ISDIR(info.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : 0;
        if (access(full.c_str(), W_OK) != 0) data->dwFileAttributes |= FILE_ATTRIBUTE_READONLY;
        if (!data->dwFileAttributes) data->dwFileAttributes = FILE_ATTRIBUTE_NORMAL;
        data->ftCreationTime = ToFileTime(info.st_ctim);
        data->ftLastAccessTime = ToFileTime(info.st_atim);
        data->ftLastWriteTime = ToFileTime(info.st_mtim);
        const auto size = static_cast<unsigned long long>(info.st_size);
        data->nFileSizeHigh = static_cast<DWORD>(size >> 32);
        data->nFileSizeLow = static_cast<DWORD>(size & 0xFFFFFFFFu);
        wmemcpy(data->cFileName, name.c_str(), name.size() + 1);
        return true;
    }
    return false;
}

// Values handed out by _wgetenv stay valid until the same name is read again.
std::map<std::wstring, std::wstring>& EnvironmentCopies() {
    static std::map<std::wstring, std::wstring> copies;
    return copies;
}

std::wstring Upper(std::wstring text) {
    for (wchar_t& c : text)
        c = static_cast<wchar_t>(towupper(static_cast<wint_t>(c)));
    return text;
}

// The exact name first, then any spelling of it.
const char* FindEnvironment(const std::wstring& name, std::string* actualName) {
    const std::string exact = kvwin32::ToUtf8(name);
    if (const char* value = std::getenv(exact.c_str())) {
        if (actualName) *actualName = exact;
        return value;
    }
    const std::wstring wanted = Upper(name);
    for (char** entry = environ; entry && *entry; ++entry) {
        const char* equals = std::strchr(*entry, '=');
        if (!equals) continue;
        const std::string entryName(*entry, static_cast<size_t>(equals - *entry));
        if (Upper(kvwin32::FromUtf8(entryName)) == wanted) {
            if (actualName) *actualName = entryName;
            return equals + 1;
        }
    }
    return nullptr;
}

} // namespace

void _wsplitpath(const wchar_t* path, wchar_t* drive, wchar_t* dir, wchar_t* fname, wchar_t* ext) {
    if (!path) path = L"";
    const wchar_t* p = path;
    if (p[0] && p[1] == L':') {
        CopyPart(drive, _MAX_DRIVE, p, p + 2);
        p += 2;
    } else {
        CopyPart(drive, _MAX_DRIVE, p, p);
    }
    const wchar_t* end = p + std::wcslen(p);
    const wchar_t* lastSeparator = nullptr;
    for (const wchar_t* q = p; q < end; ++q)
        if (IsSeparator(*q)) lastSeparator = q;
    const wchar_t* nameStart = lastSeparator ? lastSeparator + 1 : p;
    CopyPart(dir, _MAX_DIR, p, nameStart);
    const wchar_t* dot = nullptr;
    for (const wchar_t* q = nameStart; q < end; ++q)
        if (*q == L'.') dot = q;
    if (!dot) dot = end;
    CopyPart(fname, _MAX_FNAME, nameStart, dot);
    CopyPart(ext, _MAX_EXT, dot, end);
}

wchar_t* _wgetenv(const wchar_t* name) {
    if (!name || !*name) return nullptr;
    const char* value = FindEnvironment(name, nullptr);
    if (!value) return nullptr;
    std::wstring& copy = EnvironmentCopies()[Upper(name)];
    // An unchanged value keeps its storage, so earlier results stay valid.
    const std::wstring current = kvwin32::FromUtf8(value);
    if (copy != current) copy = current;
    return copy.data();
}

int _wputenv_s(const wchar_t* name, const wchar_t* value) {
    if (!name || !*name || std::wcschr(name, L'=')) return EINVAL;
    std::string actual;
    if (!FindEnvironment(name, &actual)) actual = kvwin32::ToUtf8(name);
    // An empty value removes the variable, as on the platform.
    const int rc = (!value || !*value) ? unsetenv(actual.c_str())
                                       : setenv(actual.c_str(), kvwin32::ToUtf8(value).c_str(), 1);
    return rc == 0 ? 0 : errno;
}

wchar_t* _wtempnam(const wchar_t* dir, const wchar_t* prefix) {
    std::string folder;
    if (const char* tmp = FindEnvironment(L"TMP", nullptr); tmp && DirectoryExists(tmp)) {
        folder = tmp;
    } else if (dir && DirectoryExists(kvwin32::ToPosixPath(dir))) {
        folder = kvwin32::ToPosixPath(dir);
    } else {
        folder = P_tmpdir;
    }
    if (folder.empty() || folder.back() != '/') folder.push_back('/');
    const std::string stem = folder + kvwin32::ToUtf8(prefix ? prefix : L"");
    static std::mt19937_64 random{std::random_device{}()};
    for (int attempt = 0; attempt < 1000; ++attempt) {
        char suffix[16];
        std::snprintf(suffix, sizeof suffix, "%08llx",
                      static_cast<unsigned long long>(random() & 0xFFFFFFFFu));
        const std::string candidate = stem + suffix;
        struct stat info;
        if (lstat(candidate.c_str(), &info) != 0 && errno == ENOENT) {
            const std::wstring wide = kvwin32::FromUtf8(candidate);
            auto* result = static_cast<wchar_t*>(std::malloc((wide.size() + 1) * sizeof(wchar_t)));
            if (result) wmemcpy(result, wide.c_str(), wide.size() + 1);
            return result;
        }
    }
    errno = EEXIST;
    return nullptr;
}

int _wunlink(const wchar_t* path) {
    if (!path) {
        errno = EINVAL;
        return -1;
    }
    const std::string posix = kvwin32::ToPosixPath(path);
    struct stat info;
    // The platform's _wunlink removes files only.
    if (stat(posix.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
        errno = EACCES;
        return -1;
    }
    return unlink(posix.c_str());
}

int _wremove(const wchar_t* path) {
    return _wunlink(path);
}

HANDLE FindFirstFileW(LPCWSTR pattern, LPWIN32_FIND_DATAW data) {
    if (!pattern || !data) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    const std::wstring full(pattern);
    size_t split = full.find_last_of(L"\\/");
    auto state = std::make_unique<FindState>();
    if (split == std::wstring::npos) {
        state->folder = ".";
        state->pattern = full;
    } else {
        state->folder = kvwin32::ToPosixPath(full.substr(0, split));
        if (state->folder.empty()) state->folder = "/";
        state->pattern = full.substr(split + 1);
    }
    state->dir = opendir(state->folder.c_str());
    if (!state->dir) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    if (!NextMatch(*state, data)) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    HANDLE handle = state.get();
    Searches()[handle] = std::move(state);
    return handle;
}

BOOL FindNextFileW(HANDLE find, LPWIN32_FIND_DATAW data) {
    auto it = Searches().find(find);
    if (it == Searches().end() || !data) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (!NextMatch(*it->second, data)) {
        SetLastError(ERROR_NO_MORE_FILES);
        return FALSE;
    }
    return TRUE;
}

BOOL FindClose(HANDLE find) {
    if (Searches().erase(find) == 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}
