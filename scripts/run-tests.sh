#!/bin/sh
# Every test: installs what is missing, builds, runs the whole suite, then
# builds it again with the address and undefined-behaviour sanitizers into
# build-sanitize/ and runs it there too (KV_SANITIZE=0 skips that pass), and
# builds the fuzz targets with clang and runs each on its seeds for a
# bounded time (scripts/run-fuzz.sh; KV_FUZZ=0 skips it), and last checks that
# the sources follow .clang-format (scripts/check-format.sh), so that a
# formatting slip never hides a test's result. Every build treats warnings as
# errors.
set -eu
cd "$(dirname "$0")/.."
jobs="${KV_JOBS:-$(nproc)}"
scripts/install-deps.sh
scripts/build.sh
ctest --test-dir build --output-on-failure -j "$jobs"
if [ "${KV_SANITIZE:-1}" != 0 ]; then
    cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKV_SANITIZE=ON -DKV_WERROR=ON
    cmake --build build-sanitize -j "$jobs"
    ctest --test-dir build-sanitize --output-on-failure -j "$jobs"
fi
if [ "${KV_FUZZ:-1}" != 0 ]; then
    scripts/run-fuzz.sh
fi
scripts/check-format.sh
