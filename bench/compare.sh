#!/usr/bin/env bash
# Compares the engine's speed at a revision with the working tree, in one run.
#
#   bench/compare.sh REV [ROUNDS] [SECONDS]
#
# Both sides run the working tree's benchmark (its scenarios, warm-up and timing): it is built
# once against the engine at REV and once against the working tree, each in its own folder
# under build-compare/ (WENDREL_COMPARE_DIR), kept for later runs; build/ is never touched. A
# benchmark that does not build against REV's engine is refused rather than replaced by REV's
# own, which may time other workloads. Then every scenario runs ROUNDS times (default 5) for
# SECONDS of audio (default 10), alternating which build goes first, and the median of the
# per-round ratios (working tree ÷ REV) is printed with their spread. Absolute figures drift
# with the machine's load; ratios taken side by side in one run are what count.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
JOBS="${WENDREL_JOBS:-$(nproc)}"

rev="${1:?usage: bench/compare.sh REV [ROUNDS] [SECONDS]}"
rounds="${2:-5}"
seconds="${3:-10}"
dir="${WENDREL_COMPARE_DIR:-$ROOT/build-compare}"

generator=()
command -v ninja >/dev/null 2>&1 && generator=(-G Ninja)
build_bench() { # source-dir build-dir
    cmake -S "$1" -B "$2" "${generator[@]}" -DCMAKE_BUILD_TYPE=Release -DWENDREL_BUILD_TESTS=OFF >/dev/null
    cmake --build "$2" -j "$JOBS" --target wendrel_bench >"$2.log" 2>&1
}

# The benchmark's own sources name the build: a changed scenario is another benchmark.
bench_hash="$(cat "$ROOT"/bench/*.cpp "$ROOT"/bench/*.h | sha1sum | cut -c1-10)"
commit="$(git -C "$ROOT" rev-parse --short "$rev^{commit}")"
base="$dir/$commit-bench-$bench_hash"
if [ ! -x "$base/bench/wendrel_bench" ]; then
    tree="$(mktemp -d)"
    trap 'git -C "$ROOT" worktree remove --force "$tree/src" >/dev/null 2>&1 || true; rm -rf "$tree"' EXIT
    git -C "$ROOT" worktree add --detach "$tree/src" "$commit" >/dev/null 2>&1
    if ! git -C "$ROOT" diff --quiet "$commit" -- bench; then
        echo "compare: bench/ differs at $rev; both sides run the working tree's benchmark" >&2
    fi
    rm -rf "$tree/src/bench"
    cp -R "$ROOT/bench" "$tree/src/bench"
    mkdir -p "$dir"
    if ! build_bench "$tree/src" "$base"; then
        echo "compare: REFUSED: the working tree's benchmark does not build against the engine at $rev" >&2
        echo "compare: (see $base.log); comparing REV's own benchmark would time other workloads" >&2
        exit 1
    fi
fi
echo "compare: building the working tree's benchmark in $dir/tree" >&2
build_bench "$ROOT" "$dir/tree"

old="$base/bench/wendrel_bench"
new="$dir/tree/bench/wendrel_bench"
scenarios="$("$new" --list)"
if [ "$("$old" --list)" != "$scenarios" ]; then
    echo "compare: REFUSED: the two builds list different scenarios" >&2
    exit 1
fi
results="$(mktemp)"

factor() { # binary scenario -> real-time factor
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

python3 - "$results" "$rev" "$seconds" <<'PY'
import statistics, sys
rows = [line.rstrip("\n").split("\t") for line in open(sys.argv[1])]
print(f"Real-time factors, {sys.argv[2]} → working tree, {sys.argv[3]} s of audio after the warm-up, "
      f"median over {len({r[0] for r in rows})} rounds")
print(f"{'scenario':46} {'before':>9} {'after':>9} {'ratio':>7}  spread")
for number in sorted({int(r[1]) for r in rows}):
    mine = [r for r in rows if int(r[1]) == number]
    pairs = [(float(r[3]), float(r[4])) for r in mine if r[3] and r[4]]
    if not pairs:
        print(f"{mine[0][2]:46} (no figures)")
        continue
    ratios = sorted(b / a for a, b in pairs)
    print(f"{mine[0][2]:46} {statistics.median(a for a, _ in pairs):9.1f} {statistics.median(b for _, b in pairs):9.1f} "
          f"{statistics.median(ratios):6.2f}x  {ratios[0]:.2f}–{ratios[-1]:.2f}")
PY
rm -f "$results"
