#!/usr/bin/env bash
# Installs what is missing, builds ミルテア for release with Debian's hardening flags, and makes the
# Debian package out/miltea_<version>-1_amd64.deb with CPack. With --install, installs the package
# with apt-get afterwards, as root or through sudo.
#
# Usage: scripts/package.sh [--install]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"

# shellcheck source=scripts/release-flags.sh
source "$root/scripts/release-flags.sh"

build="$root/build-package"
cmake -S "$root" -B "$build" "${release_configuration[@]}" -DMILTEA_TESTS=OFF >/dev/null
cmake --build "$build" -j"$(nproc)"
mkdir -p "$root/out"
(cd "$build" && cpack --config CPackConfig.cmake -B "$root/out")
rm -rf "$root/out/_CPack_Packages"
package=$(ls -t "$root"/out/miltea_*.deb | head -n 1)
echo "$package"
if [ "${1:-}" = --install ]; then
    sudo=()
    if [ "$(id -u)" -ne 0 ]; then
        sudo=(sudo)
    fi
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y "$package"
fi
