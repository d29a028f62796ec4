#!/usr/bin/env bash
# Installs the Debian 12 packages that building, running and testing ミルテア need.
# Only what is missing is installed; runs apt-get as root or through sudo.
# With --list, prints the packages one a line and installs nothing (a test checks that every program
# the tests and scripts start comes from one of them).
set -euo pipefail

packages=(
    build-essential cmake pkg-config python3 unzip
    qt6-base-dev qt6-base-dev-tools libgl-dev
    libcli11-dev nlohmann-json3-dev
    libzip-dev libcurl4-openssl-dev
    zlib1g-dev
    libpugixml-dev libxlsxwriter-dev python3-openpyxl poppler-utils
    libicu-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    clang libclang-rt-14-dev
    fonts-ipafont-gothic
    desktop-file-utils appstream
    dpkg-dev lintian
    qt6-translations-l10n
    skkdic-extra unicode-data
    xvfb xdotool imagemagick
    dbus-daemon dbus-bin at-spi2-core python3-pyatspi
)

if [ "${1:-}" = --list ]; then
    printf '%s\n' "${packages[@]}"
    exit 0
fi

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
