#!/usr/bin/env bash
# Installs the Debian 12 packages that building, running and testing ミルテア need.
# Only what is missing is installed; runs apt-get as root or through sudo.
set -euo pipefail

packages=(
    build-essential cmake pkg-config python3
    qt6-base-dev qt6-base-dev-tools libgl-dev
    libcli11-dev nlohmann-json3-dev
    libzip-dev libcurl4-openssl-dev
    zlib1g-dev
    libpugixml-dev libxlsxwriter-dev python3-openpyxl
    libicu-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    clang libclang-rt-14-dev
    fonts-ipafont-gothic
    desktop-file-utils appstream
    dpkg-dev lintian
    qt6-translations-l10n
    skkdic-extra unicode-data
)

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$package")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=()
if [ "$(id -u)" -ne 0 ]; then
    sudo=(sudo)
fi
echo "Installing: ${missing[*]}"
"${sudo[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
