#!/usr/bin/env bash
# Usage: in_plain_prefix.sh DPI PROGRAM.exe [ARGUMENTS...]
# Runs a Windows program under Wine in a Wine prefix of its own, as fresh as anyone's who runs the
# zip under Wine (none of the font substitutes the test prefix adds), with the screen at DPI; ends
# that prefix's Wine server and its own X screen (2560 x 1440, wide enough at 200 %) and removes
# the prefix after.
set -euo pipefail
[ $# -ge 2 ] || { sed -n 2p "$0" >&2; exit 2; }
if [ "$1" != --in-x-server ]; then
  exec "$(dirname "$0")/../../scripts/xvfb-session" --screen 2560x1440x24 "$0" --in-x-server "$@"
fi
dpi=$2
shift 2
work=$(mktemp -d)
export WINEPREFIX=$work/prefix WINEARCH=win64 WINEDEBUG=-all
cleanup() {
  wineserver -k 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 143' TERM INT
wineboot --init >/dev/null 2>&1
wineserver --wait
wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null 2>&1
wine "$@"
