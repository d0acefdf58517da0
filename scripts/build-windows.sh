#!/usr/bin/env bash
# Builds the Windows program, build/windows/src/app/velquor-editor.exe, with MinGW-w64 (installs
# what is missing first, and fetches Dear ImGui's Debian sources into the build folder). The
# program is linked statically: it needs no DLL beyond Windows' own.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/fetch-imgui-windows.sh build/windows
cmake --preset windows -DVELQUOR_IMGUI_SOURCE_DIR="$PWD/build/windows/imgui/src"
cmake --build --preset windows -j "$(nproc)" --target velquor-editor
echo "Windows program: $PWD/build/windows/src/app/velquor-editor.exe"
