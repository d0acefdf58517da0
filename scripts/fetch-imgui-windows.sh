#!/usr/bin/env bash
# Fetches the sources of Debian's Dear ImGui (the version libimgui-dev has, 1.86) for the Windows
# cross build, which compiles them with the Win32 and OpenGL 3 backends. apt-get works on a
# source list and state folder of its own in the build folder, so the machine's apt set-up is
# neither needed nor touched; apt checks the archive's signature and the files' hashes as for any
# package. Does nothing when the sources are already there.
#
#   scripts/fetch-imgui-windows.sh [BUILD_DIR]     (default build/windows; the sources go to
#                                                   BUILD_DIR/imgui/src)
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build/windows}"
# The source version of the installed libimgui-dev, so that both builds compile the same code.
package_version="$(dpkg-query -W -f='${source:Version}' libimgui-dev 2>/dev/null || true)"
package_version="${package_version:-1.86+ds-1}"
version="${package_version%%+*}"
work="$build/imgui"
source_dir="$work/src"  # the same folder for every version: the build does not name one
if [ -f "$source_dir/imgui.cpp" ] && [ -f "$source_dir/backends/imgui_impl_win32.cpp" ] &&
   [ "$(cat "$work/version" 2>/dev/null)" = "$package_version" ]; then
  exit 0
fi

keyring=/usr/share/keyrings/debian-archive-keyring.gpg
[ -r "$keyring" ] || { echo "fetch-imgui-windows.sh: $keyring is missing" >&2; exit 1; }
command -v dpkg-source >/dev/null || { echo "fetch-imgui-windows.sh: dpkg-source is missing" >&2; exit 1; }

rm -rf "$work"
mkdir -p "$work/apt/lists/partial" "$work/apt/cache/archives/partial" "$work/download"
work="$(cd "$work" && pwd)"
echo "deb-src [signed-by=$keyring] http://deb.debian.org/debian bookworm main" >"$work/apt/sources.list"
: >"$work/apt/status"
apt_options=(
  -o "Dir::Etc::SourceList=$work/apt/sources.list" -o "Dir::Etc::SourceParts=/dev/null"
  -o "Dir::State=$work/apt" -o "Dir::State::Lists=$work/apt/lists"
  -o "Dir::State::status=$work/apt/status" -o "Dir::Cache=$work/apt/cache"
  -o "Debug::NoLocking=1" -o "APT::Sandbox::User=$(id -un)" -qq)
timeout 300 apt-get "${apt_options[@]}" update
(cd "$work/download" && timeout 300 apt-get "${apt_options[@]}" source --download-only \
  "imgui=$package_version")
# Unpacked without Debian's patches: they only add a Makefile the cross build does not use.
dpkg-source --skip-patches -x "$work"/download/imgui_"${package_version#*:}".dsc \
  "$work/unpacked" >/dev/null 2>&1 || {
  echo "fetch-imgui-windows.sh: the sources did not unpack" >&2; exit 1; }
mv "$work/unpacked" "$source_dir"
rm -rf "$work/download" "$work/apt" "$work"/*.orig.tar.*
echo "$package_version" >"$work/version"
[ -f "$source_dir/backends/imgui_impl_win32.cpp" ] || {
  echo "fetch-imgui-windows.sh: the Win32 backend is missing from the sources" >&2; exit 1; }
echo "Dear ImGui $version sources in $source_dir"
