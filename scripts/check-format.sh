#!/bin/sh
# Checks that the project's own C and C++ sources (every one git knows or
# would add: build folders and installed npm packages are ignored) follow the
# .clang-format at the root. With --fix, formats them in place instead.
set -eu
cd "$(dirname "$0")/.."

mode=check
case "${1:-}" in
    --fix) mode=fix ;;
    "") ;;
    *) echo "usage: scripts/check-format.sh [--fix]" >&2; exit 2 ;;
esac

if ! command -v clang-format >/dev/null 2>&1; then
    echo "check-format: clang-format not found: install the Debian package clang-format" >&2
    exit 1
fi

list=$(mktemp)
trap 'rm -f "$list"' EXIT
git ls-files -z --cached --others --exclude-standard -- \
    '*.c' '*.cc' '*.cpp' '*.cxx' '*.h' '*.hh' '*.hpp' '*.inl' >"$list"

if [ "$mode" = fix ]; then
    xargs -0 clang-format -i --style=file <"$list"
    echo "check-format: sources formatted"
elif xargs -0 clang-format --dry-run --Werror --style=file <"$list"; then
    echo "check-format: every source follows .clang-format"
else
    echo "check-format: the sources above differ from .clang-format; scripts/check-format.sh --fix formats them" >&2
    exit 1
fi
