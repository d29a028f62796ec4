#!/usr/bin/env bash
# Installs what is missing, builds ミルテア, lays it out as a user would install it (the
# executable with data/ beside it) in out/miltea, and starts it there.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
cmake -S "$root" -B "$root/build-release" -DCMAKE_BUILD_TYPE=Release -DMILTEA_TESTS=OFF >/dev/null
cmake --build "$root/build-release" -j"$(nproc)"
cmake --install "$root/build-release" --prefix "$root/out/miltea" >/dev/null
cd "$root/out/miltea"
exec ./miltea "$@"
