#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test: the whole suite in the package's
# Release build (scripts/package.sh's flags), the whole suite again under AddressSanitizer and
# UndefinedBehaviorSanitizer with the benchmarks compiled, both with warnings as errors, and each
# fuzz target for a bounded time. Each step shows its runner's own output and ends with
# the runner's exit status; the first step that fails ends the command with that status.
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
# The package's own build: what users install compiles without a warning and passes the suite.
# Without -g, which changes no warning and no generated code, only the time the build takes.
release_suite() {
    # shellcheck source=scripts/release-flags.sh
    (source "$root/scripts/release-flags.sh" && CXXFLAGS=${CXXFLAGS/-g /} &&
        suite "$root/build-release" "${release_configuration[@]}")
}
step "Test suite: the package's Release build, warnings as errors, then CTest (about 9 minutes on 2 cores: 7 to build, 2 to test)" \
    release_suite
# The benchmarks are compiled here, not run, so they never rot unnoticed.
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    step "Test suite under AddressSanitizer and UndefinedBehaviorSanitizer: a Debug build with the benchmarks compiled, warnings as errors, then CTest (about 16 minutes: 11 to build, 5 to test)" \
    suite "$root/build-asan" -DCMAKE_BUILD_TYPE=Debug -DMILTEA_SANITIZE=ON -DMILTEA_BENCH=ON
step "Fuzz targets (scripts/fuzz.sh): a clang build (about 2 minutes), then $fuzz_count targets for $fuzz_seconds s each, two at a time" \
    "$root/scripts/fuzz.sh" "$fuzz_seconds"
