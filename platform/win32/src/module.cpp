#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cwchar>
#include <map>
#include <mutex>
#include <string>

#include "kvformat.h"
#include "kvmodule.h"
#include "utf8.h"
#include "windows.h"

namespace {

typedef BOOL (*DllEntry)(HINSTANCE, DWORD, LPVOID);

// Load counts per module, as the platform keeps them: DllMain sees the first
// load and the last free only.
std::map<void*, int>& LoadCounts() {
    static std::map<void*, int> counts;
    return counts;
}

std::string lastLoaderError;

HMODULE ToModule(void* handle) {
    return static_cast<HMODULE>(handle);
}

HMODULE MainProgram() {
    return ToModule(dlopen(nullptr, RTLD_NOW | RTLD_NOLOAD));
}

// Whether a handle names a module mapped now. The loader's own functions take
// the handle on trust and crash on a stale or made-up one; the platform's
// answer is an error, so the handle is looked up in the loader's list first
// (a handle is the address of its module's entry there).
bool IsLoadedModule(HMODULE module) {
    link_map* map = nullptr;
    if (dlinfo(MainProgram(), RTLD_DI_LINKMAP, &map) != 0) return false;
    while (map && map->l_prev)
        map = map->l_prev;
    for (; map; map = map->l_next)
        if (static_cast<void*>(map) == module) return true;
    return false;
}

void CallEntry(void* handle, DWORD reason) {
    if (auto entry = reinterpret_cast<DllEntry>(dlsym(handle, "DllMain")))
        entry(ToModule(handle), reason, nullptr);
}

} // namespace

namespace kvwin32 {
std::wstring LastLoaderError() {
    return FromUtf8(lastLoaderError);
}
} // namespace kvwin32

HMODULE LoadLibraryW(LPCWSTR fileName) {
    if (!fileName || !*fileName) {
        lastLoaderError = "no file name given";
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    std::string path = kvwin32::ToPosixPath(fileName);
    // An absolute path keeps GetModuleFileNameW meaningful after a change of
    // the working folder; a bare name is searched as the loader does.
    if (path.find('/') != std::string::npos) {
        char resolved[PATH_MAX];
        if (realpath(path.c_str(), resolved)) path = resolved;
    }
    dlerror();
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* reason = dlerror();
        lastLoaderError = reason ? reason : "unknown loader error";
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    int& count = LoadCounts()[handle];
    if (++count == 1) {
        auto entry = reinterpret_cast<DllEntry>(dlsym(handle, "DllMain"));
        if (entry && !entry(ToModule(handle), DLL_PROCESS_ATTACH, nullptr)) {
            // A module that refuses its attach is detached and unmapped again.
            entry(ToModule(handle), DLL_PROCESS_DETACH, nullptr);
            LoadCounts().erase(handle);
            dlclose(handle);
            lastLoaderError = path + ": DllMain refused the process attach";
            SetLastError(ERROR_DLL_INIT_FAILED);
            return nullptr;
        }
    } else {
        // dlopen counted the extra reference; the first one is enough for us.
        dlclose(handle);
    }
    lastLoaderError.clear();
    return ToModule(handle);
}

BOOL FreeLibrary(HMODULE module) {
    auto& counts = LoadCounts();
    auto it = counts.find(module);
    if (it == counts.end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (--it->second > 0) return TRUE;
    counts.erase(it);
    CallEntry(module, DLL_PROCESS_DETACH);
    if (dlclose(module) != 0) {
        const char* reason = dlerror();
        lastLoaderError = reason ? reason : "unknown loader error";
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}

FARPROC GetProcAddress(HMODULE module, LPCSTR procName) {
    if (!module || !procName) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    if (!IsLoadedModule(module)) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    void* symbol = dlsym(module, procName);
    if (!symbol) SetLastError(ERROR_PROC_NOT_FOUND);
    return symbol;
}

HMODULE GetModuleHandleW(LPCWSTR moduleName) {
    if (!moduleName) return MainProgram();
    const std::string path = kvwin32::ToPosixPath(moduleName);
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (!handle) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    dlclose(handle);
    return ToModule(handle);
}

DWORD GetModuleFileNameW(HMODULE module, LPWSTR fileName, DWORD size) {
    std::string path;
    link_map* map = nullptr;
    if (module && module != MainProgram() && !IsLoadedModule(module)) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return 0;
    }
    if (module && module != MainProgram() && dlinfo(module, RTLD_DI_LINKMAP, &map) == 0 && map &&
        map->l_name && *map->l_name) {
        path = map->l_name;
    } else {
        char exe[PATH_MAX];
        const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
        if (n <= 0) {
            SetLastError(ERROR_FILE_NOT_FOUND);
            return 0;
        }
        path.assign(exe, static_cast<size_t>(n));
    }
    const std::wstring wide = kvwin32::FromUtf8(path);
    if (!fileName || size == 0) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    if (wide.size() >= size) {
        wmemcpy(fileName, wide.data(), size - 1);
        fileName[size - 1] = L'\0';
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return size;
    }
    wmemcpy(fileName, wide.c_str(), wide.size() + 1);
    SetLastError(ERROR_SUCCESS);
    return static_cast<DWORD>(wide.size());
}
