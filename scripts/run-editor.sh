#!/usr/bin/env bash
# Installs what is missing, builds the editor and starts it. Arguments go to the editor.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh --editor
cmake --preset default -DVELQUOR_BUILD_TESTS=OFF >/dev/null
cmake --build --preset default --target velquor-editor
exec ./build/default/src/app/velquor-editor "$@"
