#!/usr/bin/env bash
# Installs what is missing, builds the Release build and starts the game from its
# game folder (game/: "base_p" holds the game's files, "write_directory" receives
# what it writes, among it the log "log.htm"). Without an X display the game runs
# inside a virtual one (Xvfb), which this script then says.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$here"

bash scripts/install-deps.sh

cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DENGINE_TESTS=OFF
cmake --build build/release -j "$(nproc)" --target fizzor

mkdir -p game/base_p
cd game
if [ -n "${DISPLAY:-}" ]; then
  exec "$here/build/release/fizzor"
fi
echo "No X display: running the game inside a virtual X display (Xvfb); nothing is shown." >&2
exec xvfb-run -a -s "-screen 0 1280x1024x24" "$here/build/release/fizzor"
