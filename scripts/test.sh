#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test: the package's Release build
# (scripts/package.sh's flags), the whole suite under AddressSanitizer and UndefinedBehaviorSanitizer
# with the benchmarks compiled, both with warnings as errors, and each fuzz target for a bounded
# time. Each step shows its runner's own output and ends with the runner's exit status; the first
# step that fails ends the command with that status.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)
"$root/scripts/install-deps.sh"

# Runs one step and prints its exit status; stops here when it failed. The name says what the step
# runs and about how long it takes, so a long quiet step is not mistaken for a hang.
step() {
    local name=$1
    shift
    echo "== $name ($(date +%H:%M:%S))"
    local status=0
    "$@" || status=$?
    echo "== $name: exit status $status"
    if [ "$status" -ne 0 ]; then
        exit "$status"
    fi
}

# Configures and builds into a folder and runs CTest there; the status is the first that failed.
suite() {
    local dir=$1
    shift
    cmake -S "$root" -B "$dir" -DMILTEA_WERROR=ON "$@" >/dev/null &&
        cmake --build "$dir" -j"$jobs" &&
        (cd "$dir" && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$jobs")
}

step "Every program the tests and scripts start comes from a package scripts/install-deps.sh installs (seconds)" \
    python3 "$root/tests/packaging/check_programs.py" "$root"
# Half a minute a target keeps the whole command under half an hour; a longer run is `scripts/fuzz.sh 600`.
fuzz_seconds=${MILTEA_FUZZ_SECONDS:-30}
fuzz_count=$("$root/scripts/fuzz.sh" --count)
# The package's own build: what users install compiles without a warning at Debian's flags. Only
# the programs, as scripts/package.sh builds them: the tests run in the sanitizer build below.
# Without -g, which changes no warning and no generated code, only the time the build takes.
release_build() {
    # shellcheck source=scripts/release-flags.sh
    (source "$root/scripts/release-flags.sh" && CXXFLAGS=${CXXFLAGS/-g /} &&
        cmake -S "$root" -B "$root/build-release" "${release_configuration[@]}" -DMILTEA_TESTS=OFF \
            -DMILTEA_WERROR=ON >/dev/null &&
        cmake --build "$root/build-release" -j"$jobs")
}
step "The package's Release build with Debian's flags, warnings as errors (about 4 minutes on 2 cores)" \
    release_build
# The benchmarks are compiled here, not run, so they never rot unnoticed. Line tables only (-g1):
# the sanitizers' reports still name file and line, at a good part less compiling than -g.
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    step "Test suite under AddressSanitizer and UndefinedBehaviorSanitizer: a Debug build with the benchmarks compiled, warnings as errors, then CTest (about 17 minutes: 9 to build, 8 to test)" \
    suite "$root/build-asan" -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-g1 -DCMAKE_C_FLAGS_DEBUG=-g1 \
    -DMILTEA_SANITIZE=ON -DMILTEA_BENCH=ON
step "Fuzz targets (scripts/fuzz.sh): a clang build (about 2 minutes), then $fuzz_count targets for $fuzz_seconds s each, two at a time" \
    "$root/scripts/fuzz.sh" "$fuzz_seconds"
