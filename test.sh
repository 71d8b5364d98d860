#!/bin/sh
# Builds the program and its tests, then runs the whole suite twice: in a normal build (warnings
# are errors), which also builds the benchmarks and runs each once on small input (CTest label
# "bench"), and in an AddressSanitizer + UndefinedBehaviorSanitizer build; then runs each fuzz
# target briefly (scripts/fuzz.sh). Also checks the source formatting. Exits non-zero on any
# failure, a memory leak included.
set -eu
cd "$(dirname "$0")"
ZUV_WITH_TESTS=1 scripts/install-deps.sh
jobs=$(nproc)

echo "== formatting"
scripts/check-format.sh

echo "== build"
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZUV_WERROR=ON -DZUV_BUILD_BENCH=ON \
    >/dev/null
cmake --build build -j"$jobs"
# The screenshot tool is built too (not run: it needs a display), so that it keeps compiling.
cmake --build build -j"$jobs" --target zuv_screenshots
echo "== tests"
ctest --test-dir build --output-on-failure -j"$jobs"

echo "== sanitizer build"
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DZUV_WERROR=ON -DZUV_SANITIZE=ON >/dev/null
cmake --build build-asan -j"$jobs"
echo "== tests under sanitizers"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --test-dir build-asan --output-on-failure -j"$jobs"
echo "== fuzz targets, a few seconds each"
scripts/fuzz.sh 4
echo "== all tests passed"
