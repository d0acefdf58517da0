#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test.
# With "sanitize" as the first argument the suite runs under the address and UB sanitizers.
set -euo pipefail
cd "$(dirname "$0")/.."
preset="${1:-default}"
bash scripts/install-deps.sh
extra=()
if [ "${CI:-}" = "true" ] || [ "${VELQUOR_WERROR:-}" = "1" ]; then
  extra+=(-DVELQUOR_WERROR=ON)
fi
cmake --preset "$preset" -DVELQUOR_BUILD_TESTS=ON "${extra[@]}"
cmake --build --preset "$preset" -j "$(nproc)"
ctest --preset "$preset" -j "$(nproc)"
