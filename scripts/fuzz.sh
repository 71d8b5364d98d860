#!/bin/sh
# Builds the libFuzzer targets (clang, AddressSanitizer + UBSan) in build-fuzz/ and runs each one
# for SECONDS (default 5) on its seed corpus in tests/fuzz/corpus/<target>/ plus a scratch
# corpus in build-fuzz/corpus/<target>/, which keeps what a run found for the next run. Stops at the
# first crash, hang or broken invariant; the input that caused it is left in build-fuzz/.
# Then the workbooks and reports of the seed corpus and of the newest scratch inputs are read
# back with openpyxl and poppler.
#
#     scripts/fuzz.sh [SECONDS] [TARGET...]
#
# Long runs: scripts/fuzz.sh 1200 fuzz_exchange_engine (under nice, as the targets are run here).
set -eu
cd "$(dirname "$0")/.."
seconds=${1:-5}
[ $# -gt 0 ] && shift
targets=${*:-"fuzz_osn_decoder fuzz_alarm_decoder fuzz_arhiv_decoder fuzz_exchange_engine
fuzz_replay_script fuzz_archive_csv fuzz_workbook fuzz_report fuzz_history_store"}
targets=$(echo $targets)

CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZUV_FUZZ=ON \
    -DZUV_WERROR=ON >/dev/null
# shellcheck disable=SC2086
cmake --build build-fuzz -j"$(nproc)" --target $targets

# Fewer allocation stacks and a smaller quarantine: several times the runs a second, and a crash
# is still reported with its own stack.
export ASAN_OPTIONS=malloc_context_size=0:quarantine_size_mb=16:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
for target in $targets; do
    scratch=build-fuzz/corpus/$target
    mkdir -p "$scratch"
    # An answer reaches a decoder whole only up to the receive buffer's 1500 bytes (plus the
    # targets' two choice bytes); the writers do a few dozen runs a second at best: small
    # inputs, a few tables each.
    case $target in
    fuzz_osn_decoder | fuzz_alarm_decoder | fuzz_arhiv_decoder) limit="-max_len=1502" ;;
    fuzz_workbook | fuzz_report) limit="-max_len=1024" ;;
    *) limit="" ;;
    esac
    echo "== $target ($seconds s)"
    # shellcheck disable=SC2086
    nice -n 19 "build-fuzz/tests/fuzz/$target" -max_total_time="$seconds" -timeout=25 $limit \
        -print_final_stats=1 -artifact_prefix="build-fuzz/$target-" \
        "$scratch" "tests/fuzz/corpus/$target" 2>"build-fuzz/$target.log" ||
        { tail -n 40 "build-fuzz/$target.log"; exit 1; }
    grep -E "DONE|number_of_executed_units" "build-fuzz/$target.log" || true
done

for target in fuzz_workbook fuzz_report; do
    case " $targets " in *" $target "*) ;; *) continue ;; esac
    echo "== $target: files read back"
    # shellcheck disable=SC2046
    ZUV_FUZZ_READERS=1 nice -n 19 "build-fuzz/tests/fuzz/$target" tests/fuzz/corpus/$target/* \
        $(ls -t "build-fuzz/corpus/$target" | head -n 10 | sed "s|^|build-fuzz/corpus/$target/|") \
        2>"build-fuzz/$target-readers.log" ||
        { tail -n 40 "build-fuzz/$target-readers.log"; exit 1; }
done
