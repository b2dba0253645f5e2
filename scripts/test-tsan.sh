#!/usr/bin/env bash
# Builds the PVRTC codec's tests with ThreadSanitizer (a build of its own: it cannot
# share one with AddressSanitizer) and runs them. The compressor's workers meet only
# where a phase starts and ends, so any report here is a fault.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$here"

bash scripts/install-deps.sh

jobs="${JOBS:-$(nproc)}"
cmake -S . -B build/tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DENGINE_TSAN=ON
cmake --build build/tsan -j "$jobs" --target test_rivo
cd build/tsan/tests
# The round-trip tests read the committed picture crop from the source tree.
TSAN_OPTIONS="${TSAN_OPTIONS:-halt_on_error=1}" CI=true ENGINE_SOURCE_DIR="$here" ./test_rivo --gtest_brief=1
