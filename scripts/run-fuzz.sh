#!/bin/sh
# Builds the fuzz targets with clang (libFuzzer, address and undefined-behaviour
# sanitizers) into build-fuzz/ and runs each for a bounded time on its seed
# corpus: the sample files made by other programs and the project's own test
# files. New inputs go to build-fuzz/corpus/, never to the seed folders.
# Prints each target's run count; a crash fails the script and leaves its
# input in build-fuzz/run/.
#   KV_FUZZ_SECONDS  time per target (default 60)
set -eu
cd "$(dirname "$0")/.."
jobs="${KV_JOBS:-$(nproc)}"
seconds="${KV_FUZZ_SECONDS:-60}"
build=build-fuzz

CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKV_BUILD_FUZZ=ON \
    -DKV_WERROR=ON >/dev/null
# The seeds come from the samples folder the build was configured with.
samples=$(sed -n 's/^KV_SAMPLES_DIR:PATH=//p' "$build/CMakeCache.txt")
cmake --build "$build" -j "$jobs" --target fuzz_dxf fuzz_sat_reader fuzz_stl_reader

# target, then the file extensions of its seeds
set -- "fuzz_dxf dxf" "fuzz_sat_reader sat" "fuzz_stl_reader stl"
mkdir -p "$build/run"
for entry in "$@"; do
    target=${entry% *}
    extension=${entry#* }
    seeds="$build/seeds/$target"
    rm -rf "$seeds"
    mkdir -p "$seeds" "$build/corpus/$target"
    # Links, not copies: the seeds stay where they are.
    for file in "$samples/$extension"/*."$extension" $(git ls-files "*.$extension"); do
        [ -f "$file" ] && ln -sf "$(realpath "$file")" "$seeds/$(echo "$file" | tr / _)"
    done
    (
        cd "$build/run"
        status=0
        "../bin/$target" -max_total_time="$seconds" -rss_limit_mb=4096 -print_final_stats=1 \
            "../corpus/$target" "../seeds/$target" >"$target.log" 2>&1 || status=$?
        echo "$status" >"$target.status"
    ) &
done
wait

failed=0
passed=0
for entry in "$@"; do
    target=${entry% *}
    status=$(cat "$build/run/$target.status")
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$build/run/$target.log" | tail -n 1)
    if [ "$status" = 0 ]; then
        echo "$target: ${runs:-?} runs in ${seconds} s, no crash"
        passed=$((passed + 1))
    else
        echo "$target: FAILED after ${runs:-?} runs (exit status $status):"
        tail -n 40 "$build/run/$target.log"
        failed=$((failed + 1))
    fi
done
echo "fuzz: $passed passed, $failed failed"
[ "$failed" = 0 ]
