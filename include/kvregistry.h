#pragma once
// Where the registry stand-in keeps its file: the path named by the
// environment variable CADHOST_REGISTRY, else $XDG_CONFIG_HOME/cadhost/registry.reg,
// else ~/.config/cadhost/registry.reg. Read at every registry call, so a test
// can point it elsewhere at any time.
#include <string>

namespace kvwin32 {

__attribute__((visibility("default"))) std::string RegistryFilePath();
// Why the last change to the registry could not be stored: the file's name
// and the reason, in one line.
__attribute__((visibility("default"))) std::string RegistryFileError();

} // namespace kvwin32
