#!/usr/bin/env bash
# Compares the engine's speed at a revision with the working tree, in one run.
#
#   bench/compare.sh REV [ROUNDS] [SECONDS]
#
# Builds the benchmark at REV (in a temporary worktree) and in the working tree, then runs
# every scenario ROUNDS times (default 5) for SECONDS of audio (default 10), alternating which
# build goes first. Prints each scenario's real-time factors and the median of the per-round
# ratios (working tree ÷ REV) with their spread. Absolute figures drift with the machine's
# load; ratios taken side by side in one run are what count.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../scripts/common.sh"

rev="${1:?usage: bench/compare.sh REV [ROUNDS] [SECONDS]}"
rounds="${2:-5}"
seconds="${3:-10}"

# The revision's benchmark is built once in the build folder and kept for later runs.
commit="$(git -C "$ROOT" rev-parse --short "$rev^{commit}")"
base="$BUILD_DIR/compare-$commit"
if [ ! -x "$base/build/bench/wendrel_bench" ]; then
    tree="$(mktemp -d)"
    trap 'git -C "$ROOT" worktree remove --force "$tree/src" >/dev/null 2>&1 || true; rm -rf "$tree"' EXIT
    git -C "$ROOT" worktree add --detach "$tree/src" "$commit" >/dev/null 2>&1
    generator=()
    command -v ninja >/dev/null 2>&1 && generator=(-G Ninja)
    cmake -S "$tree/src" -B "$base/build" "${generator[@]}" -DCMAKE_BUILD_TYPE=Release -DWENDREL_BUILD_TESTS=OFF >/dev/null
    cmake --build "$base/build" -j "$JOBS" --target wendrel_bench >/dev/null
fi
configure
cmake --build "$BUILD_DIR" -j "$JOBS" --target wendrel_bench >/dev/null

old="$base/build/bench/wendrel_bench"
new="$BUILD_DIR/bench/wendrel_bench"
scenarios="$("$new" --list)"
results="$(mktemp)"

factor() { # binary scenario -> real-time factor, or nothing when the binary lacks the scenario
    "$1" --only "$2" --seconds "$seconds" | sed -n 's/.* \([0-9.]*\)x real time.*/\1/p'
}

for round in $(seq 1 "$rounds"); do
    while IFS=$'\t' read -r number name; do
        if [ $((round % 2)) -eq 1 ]; then
            a="$(factor "$old" "$number")"; b="$(factor "$new" "$number")"
        else
            b="$(factor "$new" "$number")"; a="$(factor "$old" "$number")"
        fi
        printf '%s\t%s\t%s\t%s\t%s\n' "$round" "$number" "$name" "${a:-}" "${b:-}" >>"$results"
    done <<<"$scenarios"
    echo "compare: round $round of $rounds done" >&2
done

python3 - "$results" "$rev" <<'PY'
import statistics, sys
rows = [line.rstrip("\n").split("\t") for line in open(sys.argv[1])]
print(f"Real-time factors, {sys.argv[2]} → working tree, median over {len({r[0] for r in rows})} rounds")
print(f"{'scenario':46} {'before':>9} {'after':>9} {'ratio':>7}  spread")
for number in sorted({int(r[1]) for r in rows}):
    mine = [r for r in rows if int(r[1]) == number]
    name = mine[0][2]
    pairs = [(float(r[3]), float(r[4])) for r in mine if r[3] and r[4]]
    if not pairs:
        print(f"{name:46} {'-':>9} {statistics.median(float(r[4]) for r in mine):9.1f} {'-':>7}  (not in {sys.argv[2]})")
        continue
    ratios = sorted(b / a for a, b in pairs)
    print(f"{name:46} {statistics.median(a for a, _ in pairs):9.1f} {statistics.median(b for _, b in pairs):9.1f} "
          f"{statistics.median(ratios):6.2f}x  {ratios[0]:.2f}–{ratios[-1]:.2f}")
PY
rm -f "$results"
