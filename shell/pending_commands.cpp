// Command bodies that arrive with their own parts of the plug-in. Each is a
// weak definition: the real body, once linked in, takes its place. Until
// then the command says plainly that it cannot run.
#include "acedads.h"
#include "shell.h"

namespace {
void Unavailable(const wchar_t* command) {
    acutPrintf(L"Failure [%s is not available in this build]\n", command);
}
} // namespace

__attribute__((weak)) void UnionCommand() {
    Unavailable(L"KVUnion");
}
__attribute__((weak)) void SubtractCommand() {
    Unavailable(L"KVSubtract");
}
__attribute__((weak)) void IntersectCommand() {
    Unavailable(L"KVIntersect");
}
