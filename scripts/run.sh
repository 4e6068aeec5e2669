#!/usr/bin/env bash
# Installs what is missing, builds, installs the program into its own folder and starts it.
# The folder (default ~/Kestrava) keeps the user's Data/ across rebuilds; set KESTRAVA_HOME to move it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh
home="${KESTRAVA_HOME:-$HOME/Kestrava}"
cmake --install build --prefix "$home" >/dev/null
exec "$home/kestrava"
