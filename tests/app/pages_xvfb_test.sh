#!/usr/bin/env bash
# The editor's pages driven like a user would, with xdotool, in the real window under Xvfb against
# the synthetic game, and each edit checked in the game's own memory:
#   1. "Jogadores": a part of a name typed into "Nome/UID", the table sorted by its UID header
#      (twice: descending), the first row opened with Enter; in the profile "Finalização" set to
#      15: exactly one byte of that player's record changes, and Ctrl+Z puts it back; then the
#      surname changed through the name picker: only the surname's pointer changes, to the name
#      record picked;
#   2. "Clubes": a club found by its UID, its "Finanças" tab, the transfer budget typed in reais:
#      only the budget's four bytes in the club's finance object change, to the typed sum in the
#      game's own currency;
#   3. "Funcionários": a staff member found by UID, "Ataque" of his coaching set to 14: exactly
#      that byte of his record changes;
#   4. "Melhor Onze": the board of the user's club, with one player natural in each place; the
#      striker's name clicked opens his profile, where an edit reaches his record.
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

# Player i of the save is first name i % 8 and surname (i / 8) % 8 of the save's lists, so player
# 9939 heads the table of "Davi Card" (Davi Cardoso) sorted by descending UID (109939). Club 2 has
# the UID 902; staff member 5 the UID 500005; player 10 is the striker of the best eleven.
"${isolate[@]}" "$with_game" --humans 10000 --seconds 240 --idle-from 1000 \
  --report "$out/report.txt" --dump-request "$out/request" --watch-player 9939 \
  --watch-player 10 --watch-staff 5 --watch-club 2 -- "$editor" &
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
# A 64-bit little-endian number at OFFSET (hex) of a record in a dump, in hex without leading zeros.
u64_at() {  # record dump offset
  local h r=""
  h="$(sed -n "s/^$1 //p" "$out/$2.dump")"
  h="${h:$((2 * 16#$3)):16}"
  for i in 14 12 10 8 6 4 2 0; do r="$r${h:$i:2}"; done
  printf '%x\n' "$((16#$r))"
}
# A 32-bit little-endian number at OFFSET (hex) of a record in a dump.
u32_at() {  # record dump offset
  local h
  h="$(sed -n "s/^$1 //p" "$out/$2.dump")"
  h="${h:$((2 * 16#$3)):8}"
  echo $((16#${h:6:2}${h:4:2}${h:2:2}${h:0:2}))
}

# One attribute typed: a double click makes its drag value a text field.
set_value() {  # x y value
  click "$1" "$2" 2
  press ctrl+a
  type_text "$3"
  press Return
  sleep 1
}
# Exactly one byte of a record changed between two dumps, at OFFSET, to a 1-to-20 value the game
# keeps on a scale of 100 (shown as (byte + 2) / 5).
one_scaled_byte() {  # record before after offset value what
  changed "$1" "$2" "$3" >"$out/$3-edit.txt"
  cat "$out/$3-edit.txt"
  local lines offset old new
  lines="$(wc -l <"$out/$3-edit.txt")"
  [ "$lines" -eq 1 ] || fail "$6: $lines bytes of $1 changed, not one"
  read -r offset old new <"$out/$3-edit.txt"
  [ "$offset" = "$4" ] || fail "$6: the byte at 0x$offset changed, not the one at 0x$4"
  [ $(((16#$new + 2) / 5)) -eq "$5" ] || fail "$6: $5 stored as $((16#$new))"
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
type_text "Davi Card"
click 425 145               # the UID header: ascending
click 425 145               # descending
click 230 184               # the first row
press Return                # opens its profile tab
shot profile
set_value 636 336 15        # "Finalização"
dump edited
one_scaled_byte player9939 start edited 161 15 "Finalização"
xdotool mousemove $((wx + 700)) $((wy + 120))
press ctrl+z
sleep 1
dump undone
[ -z "$(changed player9939 start undone)" ] || fail "Ctrl+Z left the player changed: $(changed player9939 start undone)"
click 283 455               # "Mostrar e alterar nomes"
sleep 2
click 426 481               # "Sobrenome": its search button
type_text "gom"
shot names
click 283 527               # the only match, "Gomes"
sleep 1
dump renamed
changed player9939 undone renamed >"$out/name-edit.txt"
cat "$out/name-edit.txt"
! grep -qv '^2e[0-7] ' "$out/name-edit.txt" || fail "bytes besides the surname's pointer changed"
gomes="$(sed -n 's/^name \([0-9a-f]*\) Gomes$/\1/p' "$out/renamed.dump")"
[ -n "$gomes" ] || fail "no name record Gomes in the save"
surname="$(u64_at player9939 renamed 2e0)"
[ "$surname" = "$gomes" ] || fail "the surname points to $surname, not to Gomes ($gomes)"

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
changed finance2 start club >"$out/club-edit.txt"
cat "$out/club-edit.txt"
[ -n "$(cat "$out/club-edit.txt")" ] || fail "the budget did not change in the game"
! grep -qv '^7c[4-7] ' "$out/club-edit.txt" || fail "bytes besides the transfer budget changed"
budget="$(u32_at finance2 club 7c4)"
echo "transfer budget in the game: $budget (was $(u32_at finance2 start 7c4))"
# R$ 3.108.100 at the editor's rate of about 6.216 reais to the game's unit: about 500,000.
[ "$budget" -ge 499000 ] && [ "$budget" -le 501000 ] || fail "transfer budget $budget"

# 3. A staff member's coaching.
click 37 175                # "Funcionários"
click 380 64                # "Nome/UID"
type_text "500005"
click 300 184               # the only row
press Return
# "Ataque" under "Treinamento", below the names (shown on every profile since step 1).
set_value 363 433 14
shot staff
dump staff
one_scaled_byte staff5 start staff 32 14 "Ataque"

# 4. The best eleven's board, and a player opened from it.
"$check" "$out/staff.png" --region "$wx" "$wy" 1280 800 --has-colour 266F41 100000 >/dev/null 2>&1 \
  && fail "the pitch's green is on the staff page already"
click 37 329                # "Melhor Onze"
sleep 1
shot board
"$check" "$out/board.png" --region "$wx" "$wy" 1280 800 --has-colour 266F41 100000 \
  || fail "no pitch on the best eleven page"
dump board
click 703 257               # the striker's name ("ATA")
sleep 1
shot striker
set_value 636 336 17        # his "Finalização"
dump striker
# Another player's profile would leave player 10 unchanged.
one_scaled_byte player10 board striker 161 17 "the striker opened from the board"

trap - EXIT
stop
grep -qx 'editor_exit -1' "$out/report.txt" || fail "the editor ended by itself"
echo "ok"
