#!/usr/bin/env bash
# Runs a Windows program under Wine on an X server of its own (tests/ui/xvfb_run.sh), in the Wine
# prefix named by WINEPREFIX. Wine's desktop process keeps the display it was started with, so
# every run starts with no Wine process left in the prefix and ends by stopping them all: the
# window tests that share a prefix must not overlap (ctest's RESOURCE_LOCK).
#
#   tests/ui/wine_window.sh WINE [xvfb_run.sh options] -- PROGRAM.exe [ARGS...]
set -euo pipefail
wine="$1"
shift
here="$(dirname "$0")"
: "${WINEPREFIX:?WINEPREFIX must name the prefix of the window tests}"
wineserver="$(dirname "$wine")/wineserver"
[ -x "$wineserver" ] || wineserver="$(command -v wineserver || echo /usr/lib/wine/wineserver)"
export WINEDEBUG="${WINEDEBUG:--all}" WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"

options=()
while [ $# -gt 0 ] && [ "$1" != "--" ]; do options+=("$1"); shift; done
[ "${1:-}" = "--" ] && shift
[ $# -gt 0 ] || { echo "wine_window.sh: no program given" >&2; exit 2; }

stop_wine() { timeout 60 "$wineserver" -k >/dev/null 2>&1 || true; timeout 60 "$wineserver" -w || true; }
mkdir -p "$WINEPREFIX"
stop_wine
# A new prefix is laid out first, without a display, so that the timed run only opens its window.
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  if ! DISPLAY= timeout 200 "$wine" cmd /c exit >"$WINEPREFIX/../wine-window-boot.log" 2>&1; then
    cat "$WINEPREFIX/../wine-window-boot.log" >&2
    exit 3
  fi
  stop_wine
fi
status=0
bash "$here/xvfb_run.sh" "${options[@]}" -- "$wine" "$@" || status=$?
stop_wine
exit "$status"
