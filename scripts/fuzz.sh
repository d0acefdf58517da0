#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each briefly (the module-file reader and the
# settings reader from their seed corpora, the record loaders and the module scan from nothing).
# Usage: scripts/fuzz.sh [seconds per target, default 60]
# VELQUOR_FUZZ_CXX picks the compiler (default clang++-19: older clang cannot compile the
# standard library's <expected>); VELQUOR_FUZZ_BUILD the build folder (default build/fuzz).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
cxx="${VELQUOR_FUZZ_CXX:-clang++-19}"
build="${VELQUOR_FUZZ_BUILD:-build/fuzz}"
bash scripts/install-deps.sh scripts/fuzz-packages.txt
if ! command -v "$cxx" >/dev/null; then
  echo "fuzz.sh: $cxx not found" >&2
  exit 1
fi

# Tests stay on: the game-memory target drives the loaders through the test fixture's fake.
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER="$cxx" \
  -DVELQUOR_FUZZ=ON -DVELQUOR_BUILD_TESTS=ON
cmake --build "$build" --target fuzz_pe_version fuzz_record_loaders fuzz_settings fuzz_module_scan

mkdir -p "$build/crashes"
# New inputs go to corpora of their own; the seeds stay as they were built.
corpus="$build/corpus/pe_version"
mkdir -p "$corpus"
"$build/tests/fuzz/fuzz_pe_version" -max_total_time="$seconds" -max_len=65536 \
  -dict=tests/fuzz/pe_version.dict -artifact_prefix="$build/crashes/" -print_final_stats=1 \
  "$corpus" "$build/tests/fuzz/seeds/pe_version"

corpus="$build/corpus/record_loaders"
mkdir -p "$corpus"
"$build/tests/fuzz/fuzz_record_loaders" -max_total_time="$seconds" -max_len=16384 \
  -artifact_prefix="$build/crashes/" -print_final_stats=1 "$corpus"

corpus="$build/corpus/module_scan"
mkdir -p "$corpus"
"$build/tests/fuzz/fuzz_module_scan" -max_total_time="$seconds" -max_len=65536 \
  -artifact_prefix="$build/crashes/" -print_final_stats=1 "$corpus"

corpus="$build/corpus/settings"
mkdir -p "$corpus"
"$build/tests/fuzz/fuzz_settings" -max_total_time="$seconds" -max_len=8192 \
  -dict=tests/fuzz/settings.dict -artifact_prefix="$build/crashes/" -print_final_stats=1 \
  "$corpus" tests/fuzz/settings_seeds
