#!/bin/sh
# Installs the Debian packages the build and the tests need, when missing
# (clang and its libFuzzer runtime for the fuzz targets among them), and the
# npm packages of the peer tests when they have a package.json. OpenCASCADE
# divides curved faces into facets; Debian's 7.6 puts one header the mesher
# needs (NCollection_AliasedArray.hxx) in its visualization package.
set -eu
cd "$(dirname "$0")/.."

PACKAGES="build-essential cmake ninja-build clang-format libcgal-dev libgmp-dev libmpfr-dev libboost-dev libtbb-dev
libeigen3-dev zlib1g-dev libcli11-dev libgtest-dev googletest libbenchmark-dev python3-ezdxf admesh
assimp-utils fp-utils libchm-bin binutils-mingw-w64-x86-64 mingw-w64-x86-64-dev nodejs npm
clang libclang-rt-14-dev
libocct-foundation-dev libocct-modeling-data-dev libocct-modeling-algorithms-dev libocct-visualization-dev"

missing=""
for package in $PACKAGES; do
    # Node.js builds from other sources (NodeSource) bring npm inside the
    # nodejs package and conflict with Debian's npm package.
    if [ "$package" = npm ] && command -v npm >/dev/null 2>&1; then
        continue
    fi
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing="$missing $package"
    fi
done

if [ -n "$missing" ]; then
    if [ "$(id -u)" -ne 0 ]; then
        echo "install-deps: missing Debian packages:$missing" >&2
        echo "install-deps: run this script as root to install them" >&2
        exit 1
    fi
    export DEBIAN_FRONTEND=noninteractive
    apt-get update
    # shellcheck disable=SC2086
    apt-get install -y --no-install-recommends $missing
fi

if [ -f tests/peer/package.json ]; then
    if [ -f tests/peer/package-lock.json ]; then
        npm ci --prefix tests/peer
    else
        npm install --prefix tests/peer
    fi
fi
