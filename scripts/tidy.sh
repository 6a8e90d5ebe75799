#!/usr/bin/env bash
# Runs clang-tidy (the checks in .clang-tidy) over the project's own sources, with the release
# build's compile commands; fails on any finding. Configures build/ when needed.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

bash "$ROOT/scripts/setup.sh"
configure
mapfile -t files < <(cd "$ROOT" && git ls-files 'source/*.cpp' 'tools/*.cpp' 'bench/*.cpp' | sed "s|^|$ROOT/|")
# The framework is compiled with gcc's flags; clang ignores the warnings it does not know.
run-clang-tidy -quiet -p "$BUILD_DIR" -j "$JOBS" -extra-arg=-Wno-unknown-warning-option "${files[@]}" >"$BUILD_DIR/tidy.log" 2>&1 || {
    sed 's/\x1b\[[0-9;]*m//g' "$BUILD_DIR/tidy.log" | grep -E "^/.*(warning|error):" | sort -u >&2
    echo "tidy: findings above (whole output in $BUILD_DIR/tidy.log)" >&2
    exit 1
}
echo "tidy: ${#files[@]} files clean"
