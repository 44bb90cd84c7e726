#!/bin/sh
# The main job on the bundled example: installs what is missing, builds, then
# runs KVUnion, KVSubtract and KVIntersect in cadhost on examples/booleans.dxf
# (examples/booleans.scr) and saves the result as build/booleans-result.dxf.
set -eu
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh
exec build/bin/cadhost --module build/bin/Kelvane.arx --script examples/booleans.scr \
    --save build/booleans-result.dxf examples/booleans.dxf
