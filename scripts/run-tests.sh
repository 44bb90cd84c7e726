#!/bin/sh
# Every test: installs what is missing, builds, then runs the whole suite.
set -eu
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh
ctest --test-dir build --output-on-failure -j "${KV_JOBS:-$(nproc)}"
