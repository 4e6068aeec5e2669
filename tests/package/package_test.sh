#!/usr/bin/env bash
# The Debian package as a user gets it: built by CPack from the build folder, free of
# lintian errors, with a valid desktop entry and AppStream data; the program unpacked from it
# and started under Xvfb with a fresh HOME makes its ledger in that HOME's XDG data folder.
#   package_test.sh BUILD_FOLDER
set -euo pipefail
build=$(cd "$1" && pwd)
work=$(mktemp -d)
program=""
cleanup() {
  [ -n "$program" ] && kill -- "-$program" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

(cd "$build" && cpack -G DEB -B "$work/out") >"$work/cpack.log" 2>&1 || { cat "$work/cpack.log"; exit 1; }
deb=$(ls "$work"/out/kestrava_*.deb)
echo "package: $(basename "$deb")"

lintian --fail-on error --tag-display-limit 0 "$deb"
dpkg -x "$deb" "$work/root"
desktop-file-validate "$work/root/usr/share/applications/kestrava.desktop"
appstreamcli validate --no-net "$work/root/usr/share/metainfo/"*.metainfo.xml
for size in 16x16 32x32 48x48 128x128 256x256 scalable; do
  ls "$work/root/usr/share/icons/hicolor/$size/apps/"kestrava.* >/dev/null
done
man -l "$work/root/usr/share/man/man1/kestrava.1.gz" >/dev/null 2>&1 || zcat "$work/root/usr/share/man/man1/kestrava.1.gz" | grep -q -- '--find'

mkdir "$work/home"
ledger="$work/home/.local/share/Kestrava/Kestrava.db"
setsid env -u KESTRAVA_HOME -u XDG_DATA_HOME -u XDG_CONFIG_HOME HOME="$work/home" \
  xvfb-run -a "$work/root/usr/bin/kestrava" >"$work/program.log" 2>&1 &
program=$!
for _ in $(seq 1 600); do
  [ -s "$ledger" ] && break
  sleep 0.1
done
if [ ! -s "$ledger" ]; then
  echo "no ledger at $ledger"; cat "$work/program.log"; exit 1
fi
python3 - "$ledger" <<'PY'
import sqlite3, sys
db = sqlite3.connect(f"file:{sys.argv[1]}?mode=ro", uri=True)
assert db.execute("pragma application_id").fetchone()[0] == 0x4B535456, "not a Kestrava ledger"
assert db.execute("pragma integrity_check").fetchone()[0] == "ok"
PY
echo "ledger made at ~/.local/share/Kestrava/Kestrava.db"
