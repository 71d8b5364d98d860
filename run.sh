#!/bin/sh
# Builds the program in build/ and starts it with the simulated analyser available.
# Arguments are passed on to the program. Only the program is built, not the tests (test.sh
# builds everything).
set -eu
cd "$(dirname "$0")"
scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
# The desktop program where its sources are present (as the top CMakeLists.txt decides), the
# command-line program otherwise.
if [ -f src/app/CMakeLists.txt ]; then
    cmake --build build --target zuvgaz -j"$(nproc)"
    exec build/src/app/zuvgaz --simulate "$@"
fi
cmake --build build --target zuvgaz-cli -j"$(nproc)"
exec build/src/cli/zuvgaz-cli --simulate main "$@"
