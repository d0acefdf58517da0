#!/usr/bin/env bash
# The editor's pages driven like a user would, with xdotool, in the real window under Xvfb against
# the synthetic game, and each edit checked in the game's own memory:
#   1. "Jogadores": a part of a name typed into "Nome/UID", the table sorted by its UID header
#      (twice: descending), the first row opened with Enter; in the profile "Finalização" set to
#      15: exactly one byte of that player's record changes, and Ctrl+Z puts it back;
#   2. "Clubes": a club found by its UID, its "Finanças" tab, the transfer budget typed in reais:
#      only the budget's four bytes in the club's finance object change, to the typed sum in the
#      game's own currency;
#   3. "Melhor Onze": the board (the pitch) is drawn. The synthetic save has no player in any
#      club's squad, so every place on it is "Vago" and there is no player on it to click.
# The window is at 100 %, so the positions clicked are those of the layout at 1280 x 800.
#
#   pages_xvfb_test.sh EDITOR WITH_GAME PNG_CHECK WORK_DIR
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"

if [ "${1:-}" != "--drive" ]; then
  editor="$1"
  with_game="$2"
  check="$3"
  out="$4"
  export TSAN_OPTIONS="${TSAN_OPTIONS:-} suppressions=$here/mesa.tsan-suppressions"
  mkdir -p "$out"
  rm -rf "${out:?}"/*
  mkdir -p "$out/config/ostrival"
  cat >"$out/config/ostrival/settings.json" <<EOF
{
  "theme": "DarkBlue",
  "scale": "S100",
  "face_pack_path": "/nonexistent/velquor/rostos"
}
EOF
  XDG_CONFIG_HOME="$out/config" XDG_DATA_HOME="$out/data" \
    exec bash "$here/../ui/xvfb_run.sh" --timeout 280 -- \
    bash "$0" --drive "$editor" "$with_game" "$check" "$out"
fi

# Under the X server: start the game and the editor, then drive the window.
editor="$2"
with_game="$3"
check="$4"
out="$5"
fail() {
  echo "FAIL: $*" >&2
  import -window root "$out/failed.png" 2>/dev/null || true
  exit 1
}

isolate=()
if unshare -Urpf --mount-proc true 2>/dev/null; then
  isolate=(unshare -Urpf --mount-proc)
else
  echo "note: no user namespaces here; the editor sees every fm.exe of the machine"
fi

# Player 9123 heads the table of "Player 123" sorted by descending UID (109123); club 2 has the
# UID 902.
"${isolate[@]}" "$with_game" --humans 10000 --seconds 240 --idle-from 1000 \
  --report "$out/report.txt" --dump-request "$out/request" --watch-player 9123 --watch-club 2 \
  -- "$editor" &
run=$!
stop() {
  echo stop >"$out/request"
  wait "$run" || true
}
trap stop EXIT

# The bytes of the watched records now: "player" and "finance" lines of hex.
dump() {
  rm -f "$out/$1.dump"
  echo "$1" >"$out/request.part"
  mv "$out/request.part" "$out/request"
  for _ in $(seq 200); do
    [ -f "$out/$1.dump" ] && break
    sleep 0.1
  done
  [ -f "$out/$1.dump" ] || fail "no memory dump '$1'"
  ! grep -q '^error' "$out/$1.dump" || fail "dump '$1': $(grep '^error' "$out/$1.dump")"
}
# The bytes that differ in one record between two dumps: "OFFSET OLD NEW" in hex, one a line.
changed() {  # record before after
  local a b
  a="$(sed -n "s/^$1 //p" "$out/$2.dump")"
  b="$(sed -n "s/^$1 //p" "$out/$3.dump")"
  [ -n "$a" ] && [ ${#a} -eq ${#b} ] || fail "record $1 missing from the dumps $2/$3"
  awk -v a="$a" -v b="$b" 'BEGIN {
    for (i = 1; i <= length(a); i += 2)
      if (substr(a, i, 2) != substr(b, i, 2))
        printf "%x %s %s\n", (i - 1) / 2, substr(a, i, 2), substr(b, i, 2) }'
}
# A 32-bit little-endian number at OFFSET (hex) of a record in a dump.
u32_at() {  # record dump offset
  local h
  h="$(sed -n "s/^$1 //p" "$out/$2.dump")"
  h="${h:$((2 * 16#$3)):8}"
  echo $((16#${h:6:2}${h:4:2}${h:2:2}${h:0:2}))
}

# Keys are held for a few frames: the window polls its events once a frame, and a press and its
# release in the same frame are lost on a text field.
press() {
  xdotool keydown "$1"
  sleep 0.3
  xdotool keyup "$1"
  sleep 0.3
}
click() {  # x y [count]
  xdotool mousemove $((wx + $1)) $((wy + $2))
  sleep 0.2
  xdotool click --repeat "${3:-1}" --delay 100 1
  sleep 0.8
}
type_text() {
  xdotool type --delay 80 "$1"
  sleep 1
}
shot() { import -window root "$out/$1.png"; }

window=""
for _ in $(seq 120); do
  window="$(xdotool search --name '^Velquor Editor de Saves FM24-FM26.*$' 2>/dev/null | head -n 1 || true)"
  [ -n "$window" ] && break
  kill -0 "$run" 2>/dev/null || fail "the editor or the game ended before the window showed"
  sleep 0.5
done
[ -n "$window" ] || fail "no editor window"
eval "$(xdotool getwindowgeometry --shell "$window")"
wx="${X:-}"
wy="${Y:-}"
[ -n "$wx" ] && [ -n "$wy" ] || fail "no window geometry"

# Connected: the side panel's green. The lists are loaded a moment later.
connected=""
for _ in $(seq 90); do
  shot waiting
  if "$check" "$out/waiting.png" --region "$wx" "$wy" 196 800 --has-colour 4CAF50 20 \
    >/dev/null 2>&1; then
    connected=yes
    break
  fi
  sleep 1
done
[ -n "$connected" ] || fail "the editor never reached the game"
sleep 5
dump start

# 1. Find, sort, open, edit, undo.
click 35 145                # "Jogadores"
click 380 64                # "Nome/UID"
type_text "Player 123"
click 425 145               # the UID header: ascending
click 425 145               # descending
click 230 184               # the first row
press Return                # opens its profile tab
shot profile
click 636 336 2             # "Finalização": a double click makes it a text field
press ctrl+a
type_text "15"
press Return
sleep 1
dump edited
changed player start edited >"$out/player-edit.txt"
cat "$out/player-edit.txt"
[ "$(wc -l <"$out/player-edit.txt")" -eq 1 ] || fail "the edit changed $(wc -l <"$out/player-edit.txt") bytes of the player, not one"
# Finalização is the byte at 0x161; the game keeps it on a scale of 100, shown as (byte + 2) / 5.
read -r offset _ new <"$out/player-edit.txt"
[ "$offset" = 161 ] || fail "the edit changed the byte at 0x$offset, not Finalização's (0x161)"
[ $(((16#$new + 2) / 5)) -eq 15 ] || fail "Finalização 15 stored as $((16#$new))"
xdotool mousemove $((wx + 700)) $((wy + 120))
press ctrl+z
sleep 1
dump undone
[ -z "$(changed player start undone)" ] || fail "Ctrl+Z left the player changed: $(changed player start undone)"

# 2. A club's transfer budget.
click 27 205                # "Clubes"
click 380 64                # "Nome/UID"
type_text "902"
click 230 184               # the only row
press Return
click 371 184               # "Finanças"
click 386 251               # "Orçamento de Transferências"
press ctrl+a
type_text "3108100"
press Return
sleep 1
shot club
dump club
changed finance start club >"$out/club-edit.txt"
cat "$out/club-edit.txt"
[ -n "$(cat "$out/club-edit.txt")" ] || fail "the budget did not change in the game"
! grep -qv '^7c[4-7] ' "$out/club-edit.txt" || fail "bytes besides the transfer budget changed"
budget="$(u32_at finance club 7c4)"
echo "transfer budget in the game: $budget (was $(u32_at finance start 7c4))"
# R$ 3.108.100 at the editor's rate of about 6.216 reais to the game's unit: about 500,000.
[ "$budget" -ge 499000 ] && [ "$budget" -le 501000 ] || fail "transfer budget $budget"

# 3. The best eleven's board.
"$check" "$out/club.png" --region "$wx" "$wy" 1280 800 --has-colour 266F41 100000 >/dev/null 2>&1 \
  && fail "the pitch's green is on the club page already"
click 37 329                # "Melhor Onze"
sleep 1
shot board
"$check" "$out/board.png" --region "$wx" "$wy" 1280 800 --has-colour 266F41 100000 \
  || fail "no pitch on the best eleven page"

trap - EXIT
stop
grep -qx 'editor_exit -1' "$out/report.txt" || fail "the editor ended by itself"
echo "ok"
