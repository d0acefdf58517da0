#!/usr/bin/env bash
# Runs a program under an X server of its own (Xvfb, on a free display it picks itself, with
# Mesa's software OpenGL), optionally takes a screenshot of the screen while the program runs
# and records the geometry of its window, then stops the server.
#
#   tests/ui/xvfb_run.sh [--screen WxH] [--screenshot FILE] [--shot-after SECONDS]
#                        [--window-name NAME] [--geometry FILE] [--timeout SECONDS]
#                        -- PROGRAM [ARGS...]
#
# --geometry writes the window's WIDTH, HEIGHT, X and Y (shell lines) for the window whose title
# is NAME, at the moment of the screenshot. The exit status is the program's (124 when it ran
# past the time limit); 3 when the X server or a tool is missing or does not start.
set -euo pipefail

screen=1600x1000
shot=""
after=2
name=""
geometry=""
limit=120
while [ $# -gt 0 ]; do
  case "$1" in
    --screen) screen="$2"; shift 2 ;;
    --screenshot) shot="$2"; shift 2 ;;
    --shot-after) after="$2"; shift 2 ;;
    --window-name) name="$2"; shift 2 ;;
    --geometry) geometry="$2"; shift 2 ;;
    --timeout) limit="$2"; shift 2 ;;
    --) shift; break ;;
    *) echo "xvfb_run.sh: unknown option $1" >&2; exit 2 ;;
  esac
done
[ $# -gt 0 ] || { echo "xvfb_run.sh: no program given" >&2; exit 2; }

need() {
  command -v "$1" >/dev/null 2>&1 && return 0
  echo "xvfb_run.sh: $1 is not installed (see scripts/packages/test-window.txt)" >&2
  exit 3
}
need Xvfb
[ -z "$shot" ] || need import
[ -z "$geometry" ] || need xdotool

work="$(mktemp -d "${TMPDIR:-/tmp}/velquor-xvfb.XXXXXX")"
xvfb=""
app=""
cleanup() {
  [ -z "$app" ] || kill "$app" 2>/dev/null || true
  [ -z "$xvfb" ] || kill "$xvfb" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# -displayfd: the server takes the first free display and writes its number once it is ready,
# so parallel runs never race for one.
Xvfb -displayfd 3 -screen 0 "${screen}x24" -nolisten tcp -noreset 3>"$work/display" \
  2>"$work/xvfb.log" &
xvfb=$!
for _ in $(seq 200); do
  [ -s "$work/display" ] && break
  if ! kill -0 "$xvfb" 2>/dev/null; then
    echo "xvfb_run.sh: Xvfb did not start:" >&2
    cat "$work/xvfb.log" >&2
    exit 3
  fi
  sleep 0.05
done
[ -s "$work/display" ] || { echo "xvfb_run.sh: Xvfb gave no display" >&2; exit 3; }
export DISPLAY=":$(head -n 1 "$work/display")"
export LIBGL_ALWAYS_SOFTWARE=1
# Mesa's software renderer draws on the calling thread: no renderer threads of its own, which the
# thread sanitizer cannot see into, and less load on a busy test machine.
export LP_NUM_THREADS=0

timeout --kill-after=10 "$limit" "$@" &
app=$!

if [ -n "$shot" ] || [ -n "$geometry" ]; then
  sleep "$after"
  if [ -n "$geometry" ]; then
    window="$(timeout 10 xdotool search --name "^${name}\$" 2>/dev/null | head -n 1 || true)"
    if [ -n "$window" ]; then
      xdotool getwindowgeometry --shell "$window" >"$geometry"
    else
      echo "xvfb_run.sh: no window named '$name'" >&2
      : >"$geometry"
    fi
  fi
  [ -z "$shot" ] || import -window root "$shot"
fi

status=0
wait "$app" || status=$?
app=""
exit "$status"
