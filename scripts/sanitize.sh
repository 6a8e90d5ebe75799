#!/usr/bin/env bash
# Builds the library and the tests with sanitizers and runs the suite.
#   scripts/sanitize.sh address   AddressSanitizer + UndefinedBehaviorSanitizer, every test
#   scripts/sanitize.sh thread    ThreadSanitizer, every test
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
kind="${1:-address}"
JOBS="${WENDREL_JOBS:-$(nproc)}"

# Every test runs under both: the framework's timer and message threads run beside most of them.
# Left out: the tests that load the plug-in bundles into hosts (a shared library carries no
# sanitizer runtime, and the hosts are not instrumented), and under ThreadSanitizer the stress
# suite's second run on a virtual display (X under it takes minutes; the headless run races
# the same threads).
case "$kind" in
    address) exclude="" ;;
    thread) exclude="StressOnVirtualDisplay" ;;
    *) echo "usage: $0 address|thread" >&2; exit 2 ;;
esac

bash "$ROOT/scripts/setup.sh"
source "$ROOT/scripts/sanitizer-build.sh"
sanitizer_build "$kind" wendrel_tests

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:suppressions=$ROOT/scripts/sanitizers/ubsan.supp"
export LSAN_OPTIONS="suppressions=$ROOT/scripts/sanitizers/lsan.supp"
export TSAN_OPTIONS="halt_on_error=1:suppressions=$ROOT/scripts/sanitizers/tsan.supp"
# Long runs are for the normal build; instrumented code runs them shorter.
export WENDREL_SOAK_MINUTES="${WENDREL_SOAK_MINUTES:-1}"

args=(--test-dir "$build" --output-on-failure -j "$JOBS" -LE host)
[ -n "$exclude" ] && args+=(-E "$exclude")
ctest "${args[@]}"
