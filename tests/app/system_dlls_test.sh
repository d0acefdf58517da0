#!/usr/bin/env bash
# The Windows program is one file: every DLL it imports is part of Windows itself (the C++
# runtime, winpthreads and the libraries are linked in statically).
#
#   system_dlls_test.sh OBJDUMP PROGRAM.exe
set -euo pipefail
objdump="$1"
program="$2"
system='^(kernel32|user32|gdi32|opengl32|ole32|oleaut32|shell32|comdlg32|advapi32|dwmapi|imm32|msvcrt|uxtheme|shlwapi|ws2_32|bcrypt|psapi|version)\.dll$'
imports="$("$objdump" -p "$program" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr 'A-Z' 'a-z')"
[ -n "$imports" ] || { echo "FAIL: no imports read from $program" >&2; exit 1; }
echo "$imports"
if others="$(grep -Ev "$system" <<<"$imports")"; then
  echo "FAIL: DLLs that are not Windows' own: $others" >&2
  exit 1
fi
echo "ok"
