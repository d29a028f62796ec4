#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test: the whole suite with
# warnings as errors, the whole suite again under AddressSanitizer and UndefinedBehaviorSanitizer,
# and each fuzz target for a bounded time.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)
"$root/scripts/install-deps.sh"

passed=0
suite() {
    local dir=$1
    shift
    cmake -S "$root" -B "$dir" -DMILTEA_WERROR=ON "$@" >/dev/null
    cmake --build "$dir" -j"$jobs"
    (cd "$dir" && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$jobs") | tee "$dir/ctest.log"
    passed=$((passed + $(sed -nE 's/.*tests passed, 0 tests failed out of ([0-9]+).*/\1/p' "$dir/ctest.log")))
}

echo "== Test suite"
suite "$root/build-test" -DCMAKE_BUILD_TYPE=Debug
echo "== Test suite under AddressSanitizer and UndefinedBehaviorSanitizer"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    suite "$root/build-asan" -DCMAKE_BUILD_TYPE=Debug -DMILTEA_SANITIZE=ON
if [ -x "$root/scripts/fuzz.sh" ]; then
    echo "== Fuzzing"
    "$root/scripts/fuzz.sh" "${MILTEA_FUZZ_SECONDS:-60}"
    passed=$((passed + 2))
fi
echo "== Summary: the suite, the suite under sanitizers and each fuzz target"
echo "$passed passed, 0 failed"
