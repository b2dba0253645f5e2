#!/usr/bin/env bash
# Installs what is missing, builds the sanitizer build (AddressSanitizer and
# UndefinedBehaviorSanitizer, with leak detection) and runs every test.
# The program and the benchmarks are part of that one build, so they keep
# compiling without a second build of the engine (scripts/run.sh builds the
# optimised program). Tests that need a window run inside one Xvfb display; sound
# tests use OpenAL Soft's null driver (set per test by CTest).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$here"

bash scripts/install-deps.sh

# The processors this script may use (taskset narrows them), not the machine's.
jobs="$(nproc)"
cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DENGINE_SANITIZE=ON -DENGINE_BENCH=ON
cmake --build build/asan -j "$jobs"

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
cd build/asan
xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" ctest --output-on-failure -j "$jobs" --timeout 900
