#!/usr/bin/env bash
# Builds the engine's tests with ThreadSanitizer (a build of its own in build/tsan:
# it cannot share one with AddressSanitizer) and runs, each suite in a process of
# its own, the tests of the code that runs on more than one thread: the PVRTC
# codec's workers, the async working queue with the texture and resource loads on
# its workers, the sound update thread, the video decoding thread, the log writer,
# and the game's end-to-end runs of the real program (among them its ends, each with
# those threads alive, and a second signal ending it from a thread of its own).
# Any report fails the run: a test process stops at its first one, and every
# process, the game that the end-to-end tests start included (its output goes to a
# file of the test's), writes its reports into build/tsan/tsan-reports, which must
# stay empty. scripts/tsan.supp leaves out what happens inside OpenAL and Mesa, each
# entry with its reason. Not part of scripts/test.sh.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$here"

bash scripts/install-deps.sh

jobs="${JOBS:-$(nproc)}"
cmake -S . -B build/tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DENGINE_TSAN=ON
cmake --build build/tsan -j "$jobs" --target test_rivo test_AsyncWorkingQueue test_Core \
    test_Render test_ResourceFactory test_MM test_Video test_theoraplayer test_Platform fizzor

reports="$here/build/tsan/tsan-reports"
rm -rf "$reports"
mkdir -p "$reports"
export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$here/scripts/tsan.supp log_path=$reports/report ${TSAN_OPTIONS:-}"
# A failed check is written to stderr instead of waiting in an error dialog.
export CI=true

# Whole areas, but of Platform only the end-to-end suites of the real program and
# the flush of the C streams that other threads hold (the others are the window and
# the error dialog, on the main thread). The costliest entries start first
# (cmake/TestCosts.cmake); the longest, one layout of the codec's pinned output,
# takes about 4 to 5 minutes of processor time alone under ThreadSanitizer.
suites='^(rivo|AsyncWorkingQueue|Core|Render|ResourceFactory|MM|Video|theoraplayer)\.|^Platform\.(GameEndToEnd|StrictScriptEndToEnd|ProgramExitEndToEnd|ProgramSignalEndToEnd|FreeStreams)$'
status=0
(cd build/tsan &&
    xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" \
        ctest -R "$suites" --output-on-failure -j "$jobs" --timeout 3600) || status=$?

if compgen -G "$reports/report.*" >/dev/null; then
    echo "ThreadSanitizer reports (build/tsan/tsan-reports):"
    cat "$reports"/report.*
    status=1
fi
exit "$status"
