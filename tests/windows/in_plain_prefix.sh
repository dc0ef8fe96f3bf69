#!/usr/bin/env bash
# Usage: in_plain_prefix.sh DPI PROGRAM.exe [ARGUMENTS...]
# Runs a Windows program under Wine in a Wine prefix of its own, as fresh as anyone's who runs the
# zip under Wine (none of the font substitutes the test prefix adds), with the screen at DPI; ends
# that prefix's Wine server and its own X screen (2560 x 1440, wide enough at 200 %) and removes
# the prefix after.
set -euo pipefail
[ $# -ge 2 ] || { sed -n 2p "$0" >&2; exit 2; }
dpi=$1
shift
work=$(mktemp -d)
export WINEPREFIX=$work/prefix WINEARCH=win64 WINEDEBUG=-all
xvfb=
cleanup() {
  wineserver -k 2>/dev/null || true
  if [ -n "$xvfb" ]; then kill "$xvfb" 2>/dev/null || true; wait "$xvfb" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 143' TERM INT
Xvfb -displayfd 3 -screen 0 2560x1440x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
xvfb=$!
for _ in $(seq 100); do
  [ -s "$work/display" ] && break
  sleep 0.1
done
[ -s "$work/display" ] || { echo "in_plain_prefix: Xvfb did not start" >&2; exit 1; }
export DISPLAY=:$(cat "$work/display")
wineboot --init >/dev/null 2>&1
wineserver --wait
wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null 2>&1
wine "$@"
