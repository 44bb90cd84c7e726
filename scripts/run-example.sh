#!/bin/sh
# The main job on the bundled example: installs what is missing, builds, then
# runs cadhost with the plug-in on the example script.
set -eu
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh
exec build/bin/cadhost --module build/bin/Kelvane.arx --script examples/tour.scr
