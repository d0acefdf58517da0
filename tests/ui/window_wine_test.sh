#!/usr/bin/env bash
# The Windows window under Wine and Xvfb: the demo program opens its window at the asked size,
# draws (a screenshot that is not blank, in the look's colours), stays idle between its
# one-second repaints without spinning, and draws at once when woken from another thread (the posted message).
#
#   window_wine_test.sh WINE DEMO.exe PNG_CHECK.exe WORK_DIR
set -euo pipefail
wine="$1"
demo="$2"
check="$3"
out="$4"
here="$(dirname "$0")"
mkdir -p "$out"
rm -f "$out"/*.png "$out"/*.txt

value() { sed -n "s/^$1 //p" "$2" | tr -d '\r'; }
fail() { echo "FAIL: $*" >&2; exit 1; }
# The checker is a Windows program too; it needs no display.
png_check() { DISPLAY= timeout 120 "$wine" "$check" "$@"; }

# 1. Idle for 10 s in the dark-blue look at 1280 x 800, with a screenshot after 7 s (Wine takes
# a few seconds to bring its desktop up).
bash "$here/wine_window.sh" "$wine" --screenshot "$out/idle.png" --shot-after 7 \
  --window-name "Velquor window demo" --geometry "$out/geometry.txt" --timeout 120 -- \
  "$demo" --seconds 10 --theme 2 --size 1280x800 --report "$out/idle.txt"
cat "$out/geometry.txt"
grep -qx "WIDTH=1280" "$out/geometry.txt" || fail "window width"
grep -qx "HEIGHT=800" "$out/geometry.txt" || fail "window height"
x="$(sed -n 's/^X=//p' "$out/geometry.txt")"
y="$(sed -n 's/^Y=//p' "$out/geometry.txt")"
# The window is not blank and shows the dark-blue panel fill (20, 32, 56); the screen outside it
# is Xvfb's black.
png_check "$out/idle.png" --size 1600x1000 --region "$x" "$y" 1280 800 --min-colours 40 \
  --has-colour 142038 100000 || fail "screenshot"
png_check "$out/idle.png" --pixel 1599 999 000000 || fail "outside the window"
idle_frames="$(value idle_frames "$out/idle.txt")"
idle_seconds="$(value idle_seconds "$out/idle.txt")"
echo "idle: $(value frames "$out/idle.txt") frames in all; after the first second $idle_frames" \
  "frames in $idle_seconds s"
# After the first second only the one-second repaints (and what the screenshot may cause).
[ "$idle_frames" -ge 5 ] || fail "only $idle_frames idle frames: the one-second repaint is missing"
[ "$idle_frames" -le 16 ] || fail "$idle_frames frames in 9 idle seconds: the loop does not sleep"
# Between frames the loop waits for a message or the deadline, it does not poll: far less than
# a third of one processor, even on a loaded machine.
idle_cpu="$(value idle_cpu_seconds "$out/idle.txt")"
echo "idle: $idle_cpu s of processor time"
awk -v c="$idle_cpu" -v s="$idle_seconds" 'BEGIN { exit !(c < s / 3) }' \
  || fail "$idle_cpu s of processor time in $idle_seconds idle seconds: the loop spins"

# 2. Woken ten times a second from another thread, the loop draws a frame for each wake-up.
bash "$here/wine_window.sh" "$wine" --timeout 120 -- \
  "$demo" --seconds 4 --wake-hz 10 --report "$out/wake.txt"
woken="$(value frames "$out/wake.txt")"
echo "woken: $woken frames in 4 s"
[ "$woken" -ge 28 ] || fail "only $woken frames with ten wake-ups a second"
echo "ok"
