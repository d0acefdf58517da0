#!/usr/bin/env bash
# The Windows editor under Wine and Xvfb against the Windows synthetic game, both in the prefix
# of the window tests (which nothing else uses meanwhile, so the game this test starts is the
# only fm.exe the editor sees): at 125 % in the dark-blue look, with a face-pack folder that does
# not exist, the window has the scaled size and reaches "connected" (the connection panel's
# green) with the lists loaded, then idles.
#
#   editor_wine_test.sh WINE EDITOR.exe WITH_GAME.exe PNG_CHECK.exe WORK_DIR
set -euo pipefail
wine="$1"
editor="$2"
with_game="$3"
check="$4"
out="$5"
here="$(dirname "$0")"
: "${WINEPREFIX:?WINEPREFIX must name the prefix of the window tests}"
mkdir -p "$out"
rm -rf "${out:?}"/*
fail() { echo "FAIL: $*" >&2; exit 1; }
value() { sed -n "s/^$1 //p" "$2" | tr -d '\r'; }
png_check() { DISPLAY= timeout 120 "$wine" "$check" "$@"; }
windows_path() { printf 'Z:%s' "${1//\//\\}"; }

# The settings file in the roaming application-data folder of the prefix's user.
roaming="$WINEPREFIX/drive_c/users/$(id -un)/AppData/Roaming"
mkdir -p "$roaming/ostrival"
cat >"$roaming/ostrival/settings.json" <<'JSON'
{
  "theme": "DarkBlue",
  "scale": "S125",
  "face_pack_path": "C:\\nonexistent\\velquor\\rostos"
}
JSON

bash "$here/../ui/wine_window.sh" "$wine" --screenshot "$out/connected.png" --shot-after 25 \
  --window-name "Velquor Editor de Saves FM24-FM26.*" --geometry "$out/geometry.txt" \
  --timeout 150 -- "$with_game" --humans 10000 --seconds 40 --idle-from 28 \
  --report "$out/report.txt" -- "$(windows_path "$editor")" \
  || fail "the run ended with $?"
cat "$out/geometry.txt" "$out/report.txt"
grep -qx "WIDTH=1408" "$out/geometry.txt" || fail "window width at 125 %"
grep -qx "HEIGHT=880" "$out/geometry.txt" || fail "window height at 125 %"
[ "$(value editor_exit "$out/report.txt")" = "-1" ] || fail "the editor ended by itself"
x="$(sed -n 's/^X=//p' "$out/geometry.txt")"
y="$(sed -n 's/^Y=//p' "$out/geometry.txt")"
# Not blank, the dark-blue panel fill (20, 32, 56), and the connection panel's green in the side
# panel (216 points wide at 125 %).
png_check "$out/connected.png" --region "$x" "$y" 1408 880 --min-colours 40 \
  --has-colour 142038 100000 || fail "connected screenshot"
png_check "$out/connected.png" --region "$x" "$y" 216 880 --has-colour 4CAF50 20 \
  || fail "no connected green in the side panel"
echo "idle: $(value idle_cpu_seconds "$out/report.txt") s of processor time in" \
  "$(value idle_seconds "$out/report.txt") s"
echo "ok"
