#!/usr/bin/env bash
# The editor's real window under Xvfb, in a process namespace of its own so that it sees only the
# game this test starts (other synthetic games may run on the machine at the same time):
#   1. against the synthetic game, at 125 % in the dark-blue look, with a face-pack folder that
#      does not exist and a branch label with control characters: the window has the scaled size,
#      reaches "connected" (the connection panel's green) with the lists loaded (no loading bar),
#      and then idles; its processor time over 30 idle seconds is reported;
#   2. with no game and a branch label of 10,000 characters, at 100 % in the light look: the
#      waiting state (the panel's red), the editor still running when the test ends it.
#
#   editor_xvfb_test.sh EDITOR WITH_GAME PNG_CHECK WORK_DIR
set -euo pipefail
editor="$1"
with_game="$2"
check="$3"
out="$4"
harness="$(dirname "$0")/../ui/xvfb_run.sh"
# Under the thread sanitizer, Mesa's own threads are left out of its reports.
export TSAN_OPTIONS="${TSAN_OPTIONS:-} suppressions=$(cd "$(dirname "$0")" && pwd)/mesa.tsan-suppressions"
mkdir -p "$out"
rm -rf "$out"/*
fail() { echo "FAIL: $*" >&2; exit 1; }
value() { sed -n "s/^$1 //p" "$2"; }

# A namespace of its own when the system allows one; otherwise the machine's processes are seen.
isolate=()
if unshare -Urpf --mount-proc true 2>/dev/null; then
  isolate=(unshare -Urpf --mount-proc)
else
  echo "note: no user namespaces here; the editor sees every fm.exe of the machine"
fi

settings() {  # folder theme scale
  mkdir -p "$1/ostrival"
  cat >"$1/ostrival/settings.json" <<EOF
{
  "theme": "$2",
  "scale": "$3",
  "face_pack_path": "/nonexistent/velquor/rostos"
}
EOF
}

# 1. Connected.
settings "$out/config1" DarkBlue S125
XDG_CONFIG_HOME="$out/config1" XDG_DATA_HOME="$out/data1" \
  bash "$harness" --screenshot "$out/connected.png" --shot-after 20 \
  --window-name "Velquor Editor de Saves FM24-FM26.*" --geometry "$out/geometry1.txt" \
  --timeout 120 -- "${isolate[@]}" "$with_game" --humans 10000 --seconds 53 --idle-from 22 \
  --report "$out/report1.txt" -- "$editor" --branch $'ramo\tcom\ncontrole\x1b' \
  || fail "the connected run ended with $?"
cat "$out/geometry1.txt" "$out/report1.txt"
grep -qx "WIDTH=1408" "$out/geometry1.txt" || fail "window width at 125 %"
grep -qx "HEIGHT=880" "$out/geometry1.txt" || fail "window height at 125 %"
[ "$(value editor_exit "$out/report1.txt")" = "-1" ] || fail "the editor ended by itself"
x="$(sed -n 's/^X=//p' "$out/geometry1.txt")"
y="$(sed -n 's/^Y=//p' "$out/geometry1.txt")"
# Not blank, the dark-blue panel fill (20, 32, 56), and the connection panel's green in the side
# panel (216 points wide at 125 %).
"$check" "$out/connected.png" --region "$x" "$y" 1408 880 --min-colours 40 \
  --has-colour 142038 100000 || fail "connected screenshot"
"$check" "$out/connected.png" --region "$x" "$y" 216 880 --has-colour 4CAF50 20 \
  || fail "no connected green in the side panel"
echo "idle: $(value idle_cpu_seconds "$out/report1.txt") s of processor time in" \
  "$(value idle_seconds "$out/report1.txt") s"

# 2. Waiting for the game.
settings "$out/config2" Light S100
long="$(printf 'x%.0s' $(seq 10000))"
XDG_CONFIG_HOME="$out/config2" XDG_DATA_HOME="$out/data2" \
  bash "$harness" --screenshot "$out/waiting.png" --shot-after 5 \
  --window-name "Velquor Editor de Saves FM24-FM26.*" --geometry "$out/geometry2.txt" \
  --timeout 60 -- "${isolate[@]}" "$with_game" --no-game --seconds 8 --idle-from 100 \
  --report "$out/report2.txt" -- "$editor" --branch "$long" \
  || fail "the waiting run ended with $?"
grep -qx "WIDTH=1280" "$out/geometry2.txt" || fail "window width at 100 %"
grep -qx "HEIGHT=800" "$out/geometry2.txt" || fail "window height at 100 %"
[ "$(value editor_exit "$out/report2.txt")" = "-1" ] || fail "the waiting editor ended by itself"
x="$(sed -n 's/^X=//p' "$out/geometry2.txt")"
y="$(sed -n 's/^Y=//p' "$out/geometry2.txt")"
"$check" "$out/waiting.png" --region "$x" "$y" 1280 800 --min-colours 40 || fail "waiting shot"
"$check" "$out/waiting.png" --region "$x" "$y" 196 800 --has-colour F44336 20 \
  || fail "no offline red in the side panel"
echo "ok"
