#pragma once
// What the platform's loader cannot say through GetLastError alone.
#include <string>

namespace kvwin32 {

// The loader's reason for the last failed LoadLibraryW or FreeLibrary, as
// the dynamic linker gave it (it names the file).
__attribute__((visibility("default"))) std::wstring LastLoaderError();

} // namespace kvwin32
