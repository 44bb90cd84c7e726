#!/bin/sh
# Configures and builds everything into build/: the host, the module and the
# files beside it in build/bin/, the tests and the benchmarks.
set -eu
cd "$(dirname "$0")/.."
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "${KV_JOBS:-$(nproc)}"
