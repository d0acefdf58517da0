#!/usr/bin/env bash
# Installs every Debian package the build and the tests need. Does nothing when all are present.
# With --editor only what building the editor itself needs (scripts/packages/base.txt). Further
# package lists (same format) may be named as arguments.
set -euo pipefail

here="$(dirname "$0")"
lists=("$here"/packages/*.txt)
if [ "${1:-}" = "--editor" ]; then
  lists=("$here/packages/base.txt")
  shift
fi

# One package a line; "#" starts a comment.
mapfile -t packages < <(cat "${lists[@]}" "$@" | sed -e 's/#.*//' -e 's/[[:space:]]//g' | grep -v '^$' | sort -u)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  sudo_cmd=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
