#!/usr/bin/env bash
# Builds the libFuzzer targets with clang, AddressSanitizer and UndefinedBehaviorSanitizer
# (in build-address/, shared with scripts/sanitize.sh) and runs each from its seed corpus.
#   scripts/fuzz.sh [seconds per target] [target ...]     default: 30 seconds, every target
# New inputs that reach new code are kept in build-address/fuzz-corpus/<target>; a crash
# leaves its input in build-address/fuzz-findings/ and fails the script.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
seconds="${1:-30}"
shift || true
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=(fuzz_state_read fuzz_state fuzz_preset_read fuzz_preset_file fuzz_parameter_text fuzz_render_command_line fuzz_wav_input)

bash "$ROOT/scripts/setup.sh"
source "$ROOT/scripts/sanitizer-build.sh"
sanitizer_build address

findings="$build/fuzz-findings"
mkdir -p "$findings"
# Leaks are the sanitizer suite's to find: libFuzzer's own check runs every input that
# allocates more than it frees (each accepted state) a second time.
export ASAN_OPTIONS="detect_leaks=0:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:suppressions=$ROOT/scripts/sanitizers/ubsan.supp"
export HOME="$build/fuzz-home"
mkdir -p "$HOME"

for target in "${targets[@]}"; do
    seeds_of="$(awk -v t="$target" '$1 == t { print ($3 != "" ? $3 : $1) }' "$ROOT/tests/fuzz/max-len.txt")"
    seeds="$ROOT/tests/fuzz/corpus/${seeds_of:-$target}"
    corpus="$build/fuzz-corpus/$target"
    mkdir -p "$corpus"
    dictionary=()
    [ -f "$ROOT/tests/fuzz/$target.dict" ] && dictionary=(-dict="$ROOT/tests/fuzz/$target.dict")
    max_len="$(awk -v t="$target" '$1 == t { print $2 }' "$ROOT/tests/fuzz/max-len.txt")"
    [ -n "$max_len" ] || { echo "fuzz: $target has no line in tests/fuzz/max-len.txt" >&2; exit 2; }
    echo "fuzz: $target for $seconds s"
    log="$build/fuzz-$target.log"
    status=0
    "$build/tests/fuzz/$target" "$corpus" "$seeds" "${dictionary[@]}" \
        -max_total_time="$seconds" -max_len="$max_len" -timeout=10 -rss_limit_mb=2048 -detect_leaks=0 \
        -print_final_stats=1 -artifact_prefix="$findings/$target-" >"$log" 2>&1 || status=$?
    grep -E "^#[0-9]+[[:space:]]+(INITED|DONE)|^stat::(number_of_executed_units|average_exec_per_sec|new_units_added|peak_rss_mb)" "$log" || true
    if [ "$status" -ne 0 ]; then
        tail -n 40 "$log" >&2
        echo "fuzz: $target failed (exit $status); the input is in $findings" >&2
        exit 1
    fi
done
