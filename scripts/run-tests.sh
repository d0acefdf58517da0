#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test.
# With "sanitize" as the first argument the suite runs under the address and UB sanitizers, with
# "tsan" under the thread sanitizer; with "windows" the Windows build is made with MinGW-w64 and
# its suite runs under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."
preset="${1:-default}"
case "$preset" in
  default | sanitize | tsan | windows) ;;
  *) echo "usage: $0 [default|sanitize|tsan|windows]" >&2; exit 2 ;;
esac
bash scripts/install-deps.sh
extra=()
if [ "$preset" = "windows" ]; then
  # The Windows window is built from Debian's Dear ImGui sources, fetched into the build folder.
  bash scripts/fetch-imgui-windows.sh build/windows
  extra+=(-DVELQUOR_IMGUI_SOURCE_DIR="$PWD/build/windows/imgui/src")
fi
if [ "${CI:-}" = "true" ] || [ "${VELQUOR_WERROR:-}" = "1" ]; then
  extra+=(-DVELQUOR_WERROR=ON)
fi
cmake --preset "$preset" -DVELQUOR_BUILD_TESTS=ON "${extra[@]}"
cmake --build --preset "$preset" -j "$(nproc)"

if [ "$preset" != "windows" ]; then
  ctest --preset "$preset" -j "$(nproc)"
  exit 0
fi

# The Windows suite under Wine: headless, quiet, in a prefix of the build's own, with one server
# started before the tests and stopped after them. Every Wine step has a time limit, so that a
# Wine that hangs fails the run instead of holding it.
wine="$(command -v wine64 || command -v wine || echo /usr/lib/wine/wine64)"
wineserver="$(command -v wineserver || echo /usr/lib/wine/wineserver)"
export WINEPREFIX="$PWD/build/windows/wine-prefix"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY
mkdir -p "$WINEPREFIX"
stop_wine() { timeout 60 "$wineserver" -k >/dev/null 2>&1 || true; }
trap stop_wine EXIT
trap 'stop_wine; exit 143' INT TERM
stop_wine
timeout 120 "$wineserver" -p
# The first program lays a new prefix out; what Wine says meanwhile is kept for a failure.
if ! timeout 600 "$wine" cmd /c exit >build/windows/wine-boot.log 2>&1; then
  cat build/windows/wine-boot.log >&2
  exit 1
fi
# Wine now and then fails to start a test program under a full machine (the test ends at once,
# saying nothing); such a test gets up to two more runs. The Linux suites never repeat a test.
timeout --kill-after=30 1200 ctest --preset windows -j "$(nproc)" --repeat until-pass:3
