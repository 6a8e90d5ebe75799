# Shared by sanitize.sh and fuzz.sh: configures and builds one sanitizer build.
#   sanitizer_build address|thread target...
# address: AddressSanitizer + UndefinedBehaviorSanitizer in build-address/, with the fuzz
# targets when clang is the compiler (always built, as the tests run them over their inputs);
# thread: ThreadSanitizer in build-thread/. Sets $build to the build folder.
sanitizer_build() {
    local kind="$1"
    shift
    local sanitizers fuzzers=OFF
    case "$kind" in
        address) sanitizers="address,undefined" ;;
        thread) sanitizers="thread" ;;
        *) echo "usage: sanitizer_build address|thread target..." >&2; return 2 ;;
    esac
    build="$ROOT/build-$kind"

    local compilers=()
    if command -v clang++ >/dev/null 2>&1; then
        compilers=(-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++)
        [ "$kind" = address ] && fuzzers=ON
    fi
    local generator=()
    command -v ninja >/dev/null 2>&1 && generator=(-G Ninja)
    if [ ! -f "$build/CMakeCache.txt" ]; then
        cmake -S "$ROOT" -B "$build" "${generator[@]}" "${compilers[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
            -DWENDREL_SANITIZE="$sanitizers" -DWENDREL_BUILD_FUZZERS="$fuzzers" -DWENDREL_BUILD_BENCH=OFF >/dev/null
    fi
    local targets=("$@")
    grep -q "^WENDREL_BUILD_FUZZERS:BOOL=ON" "$build/CMakeCache.txt" && targets+=(wendrel_fuzzers)
    cmake --build "$build" -j "${WENDREL_JOBS:-$(nproc)}" --target "${targets[@]}"
}
