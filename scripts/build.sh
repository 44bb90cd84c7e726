#!/bin/sh
# Configures and builds everything into build/: the host, the module and the
# files beside it in build/bin/, the tests and the benchmarks. A compiler
# warning fails the build.
set -eu
cd "$(dirname "$0")/.."
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKV_WERROR=ON
cmake --build build -j "${KV_JOBS:-$(nproc)}"
