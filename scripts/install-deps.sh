#!/usr/bin/env bash
# Installs the Debian 12 packages that building, running and testing Kestrava need.
# (qt6-httpserver-dev needs qt6-websockets-dev for its CMake files but does not depend on it.)
set -euo pipefail
packages=(
  g++ cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite libsqlite3-dev libgl-dev
  qt6-charts-dev libqt6opengl6-dev qt6-translations-l10n qt6-l10n-tools qt6-tools-dev
  libzip-dev zlib1g-dev
  qt6-httpserver-dev qt6-websockets-dev libqrencode-dev
  chromium chromium-driver
  libbenchmark-dev
  clang libfuzzer-14-dev libclang-rt-14-dev
  xvfb xauth x11-utils fonts-wqy-microhei
  poppler-utils python3 sqlite3
  dpkg-dev lintian desktop-file-utils appstream
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
