#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "kvformat.h"
#include "utf8.h"
#include "windows.h"

namespace {

std::string FindOnPath(const char* program) {
    const char* path = std::getenv("PATH");
    std::string folders = path ? path : "/usr/bin:/bin";
    size_t start = 0;
    while (start <= folders.size()) {
        size_t end = folders.find(':', start);
        if (end == std::string::npos) end = folders.size();
        std::string candidate = folders.substr(start, end - start);
        if (candidate.empty()) candidate = ".";
        candidate += "/";
        candidate += program;
        if (access(candidate.c_str(), X_OK) == 0) return candidate;
        start = end + 1;
    }
    return {};
}

HINSTANCE Result(intptr_t code) {
    return reinterpret_cast<HINSTANCE>(code);
}

} // namespace

HINSTANCE ShellExecuteW(HWND, LPCWSTR verb, LPCWSTR file, LPCWSTR parameters, LPCWSTR directory, int) {
    if (!file || !*file) return Result(SE_ERR_FNF);
    if (verb && *verb && _wcsicmp(verb, L"open") != 0) return Result(SE_ERR_NOASSOC);
    std::string target = kvwin32::ToPosixPath(file);
    if (directory && *directory && target.front() != '/')
        target = kvwin32::ToPosixPath(directory) + "/" + target;
    struct stat info;
    if (stat(target.c_str(), &info) != 0) return Result(SE_ERR_FNF);
    if (access(target.c_str(), R_OK) != 0) return Result(SE_ERR_ACCESSDENIED);
    // Documents are handed to the desktop's opener; parameters only mean
    // something to programs, which this opener does not start with them.
    (void)parameters;
    const std::string opener = FindOnPath("xdg-open");
    if (opener.empty()) return Result(SE_ERR_NOASSOC);
    std::vector<char*> argv{const_cast<char*>(opener.c_str()), const_cast<char*>(target.c_str()), nullptr};
    // Started detached (the middle child exits at once) so that no zombie is
    // left and the caller does not wait for the viewer, as on the platform.
    const pid_t child = fork();
    if (child < 0) return Result(SE_ERR_NOASSOC);
    if (child == 0) {
        if (fork() == 0) {
            execv(argv[0], argv.data());
            _exit(127);
        }
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return Result(42);
}
