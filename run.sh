#!/bin/sh
# Builds the program in build/ and starts it with the simulated analyser available.
# Arguments are passed on to the program.
set -eu
cd "$(dirname "$0")"
scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)"
if [ -x build/src/app/zuvgaz ]; then
    exec build/src/app/zuvgaz --simulate "$@"
fi
exec build/src/cli/zuvgaz-cli --simulate main "$@"
