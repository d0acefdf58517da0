#!/usr/bin/env bash
# The window framework under Xvfb: the demo program opens its window at the asked size, draws
# (a screenshot that is not blank, in the look's colours), stays idle between its one-second
# repaints, and draws at once when woken from another thread.
#
#   window_xvfb_test.sh DEMO PNG_CHECK WORK_DIR
set -euo pipefail
demo="$1"
check="$2"
out="$3"
here="$(dirname "$0")"
mkdir -p "$out"
rm -f "$out"/*.png "$out"/*.txt

value() { sed -n "s/^$1 //p" "$2"; }
fail() { echo "FAIL: $*" >&2; exit 1; }

# 1. Idle for 6 s in the dark-blue look at 1280 x 800, with a screenshot after 3 s.
bash "$here/xvfb_run.sh" --screenshot "$out/idle.png" --shot-after 3 \
  --window-name "Velquor window demo" --geometry "$out/geometry.txt" --timeout 60 -- \
  "$demo" --seconds 6 --theme 2 --size 1280x800 --report "$out/idle.txt"
cat "$out/geometry.txt"
grep -qx "WIDTH=1280" "$out/geometry.txt" || fail "window width"
grep -qx "HEIGHT=800" "$out/geometry.txt" || fail "window height"
x="$(sed -n 's/^X=//p' "$out/geometry.txt")"
y="$(sed -n 's/^Y=//p' "$out/geometry.txt")"
# The window is not blank, shows the dark-blue panel fill (20, 32, 56), and the screen around it
# is Xvfb's black.
"$check" "$out/idle.png" --size 1600x1000 --region "$x" "$y" 1280 800 --min-colours 40 \
  --has-colour 142038 100000 || fail "screenshot"
"$check" "$out/idle.png" --pixel 1599 999 000000 || fail "outside the window"
frames="$(value frames "$out/idle.txt")"
idle_frames="$(value idle_frames "$out/idle.txt")"
idle_seconds="$(value idle_seconds "$out/idle.txt")"
idle_cpu="$(value idle_cpu_seconds "$out/idle.txt")"
echo "idle: $frames frames in all; after the first second $idle_frames frames in $idle_seconds s" \
  "using $idle_cpu s of processor time"
# After the first second only the one-second repaints (and the frames the screenshot's X
# requests may cause): never free running, never silent.
[ "$idle_frames" -ge 3 ] || fail "only $idle_frames idle frames: the one-second repaint is missing"
[ "$idle_frames" -le 9 ] || fail "$idle_frames frames in 5 idle seconds: the loop does not sleep"

# 2. The zoom of 150 % at its start size.
bash "$here/xvfb_run.sh" --screenshot "$out/zoom.png" --shot-after 3 \
  --window-name "Velquor window demo" --geometry "$out/geometry-zoom.txt" --timeout 60 -- \
  "$demo" --seconds 4 --theme 1 --zoom 1.2 --size 1536x960 --report "$out/zoom.txt"
grep -qx "WIDTH=1536" "$out/geometry-zoom.txt" || fail "zoomed window width"
grep -qx "HEIGHT=960" "$out/geometry-zoom.txt" || fail "zoomed window height"
"$check" "$out/zoom.png" --region 0 0 1536 960 --min-colours 40 || fail "zoomed screenshot"

# 3. Woken ten times a second from another thread, the loop draws a frame for each wake-up.
bash "$here/xvfb_run.sh" --timeout 60 -- "$demo" --seconds 3 --wake-hz 10 --report "$out/wake.txt"
woken="$(value frames "$out/wake.txt")"
echo "woken: $woken frames in 3 s"
[ "$woken" -ge 20 ] || fail "only $woken frames with ten wake-ups a second"
echo "ok"
