// The host process's memory. Booleans on meshes of hundreds of thousands of
// faces allocate and free hundreds of megabytes again and again; in 4 KiB
// pages every first touch of fresh memory is a page fault, which on a virtual
// machine costs more than the geometry itself. glibc's malloc asks the kernel
// for transparent huge pages only when the tunable glibc.malloc.hugetlb is
// set when the process starts, so the program restarts itself once with it.
#include <unistd.h>

#include <climits>
#include <cstdlib>

#include "kvhost.h"

namespace kvhost {

void UseHugePageMalloc(char** argv) {
    // Whoever set the tunables already (a user, or this function before the
    // restart) decides.
    if (!argv || !argv[0] || std::getenv("GLIBC_TUNABLES")) return;
    // The program's own file by its name, not /proc/self/exe: the kernel
    // names the process after the file executed, and ps, pgrep and killall
    // must still find it by its name.
    char self[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0) return;
    self[length] = '\0';
    if (setenv("GLIBC_TUNABLES", "glibc.malloc.hugetlb=1", 1) != 0) return;
    execv(self, argv);
    // The restart failed: go on as we are, without the tunable in children.
    unsetenv("GLIBC_TUNABLES");
}

} // namespace kvhost
