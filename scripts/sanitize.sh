#!/usr/bin/env bash
# Builds the library and the tests with sanitizers and runs the suite.
#   scripts/sanitize.sh address   AddressSanitizer + UndefinedBehaviorSanitizer, every test
#   scripts/sanitize.sh thread    ThreadSanitizer, the tests that run threads
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
kind="${1:-address}"
JOBS="${WENDREL_JOBS:-$(nproc)}"

case "$kind" in
    address) filter="" ;;
    # The stress suite's run on a virtual display is left out: X under ThreadSanitizer takes
    # minutes, and the headless run already races the same threads.
    thread) filter="${WENDREL_TSAN_FILTER:-Stress\\.|TapObject|Validator}" ;;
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

# The external-host tests load the instrumented bundle into uninstrumented hosts: left out.
args=(--test-dir "$build" --output-on-failure -j "$JOBS" -E "JalvHost")
[ -n "$filter" ] && args+=(-R "$filter")
ctest "${args[@]}"
