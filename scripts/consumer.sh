#!/usr/bin/env bash
# Builds tests/consumer, a project that adds this one with add_subdirectory, and runs it.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

build="$ROOT/build-consumer"
generator=()
command -v ninja >/dev/null 2>&1 && generator=(-G Ninja)
# The consumer chooses its own compiler launcher; ccache shares the release build's objects.
launcher=()
command -v ccache >/dev/null 2>&1 && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
cmake -S "$ROOT/tests/consumer" -B "$build" "${generator[@]}" "${launcher[@]}" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j "$JOBS" --target wendrel_consumer
HOME="$build/home" "$build/wendrel_consumer"
