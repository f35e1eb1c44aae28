#!/usr/bin/env bash
# Builds the engine and the demo game, then plays it: in a window when there is a display,
# otherwise headless, writing the frames as PNG to build/release/demo-frames.
set -euo pipefail
cd "$(dirname "$0")/.."
NIVAR_WINDOWS_TESTS=0 scripts/deps.sh
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build/release -j"$(nproc)" --target nivar demo_game
game=build/release/demo_game
if [[ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]]; then
  exec build/release/bin/nivar "$game" "$@"
fi
mkdir -p build/release/demo-frames
echo "No display: playing headless with the story's scripted input, frames go to build/release/demo-frames"
exec build/release/bin/nivar "$game" --headless --dump-frames build/release/demo-frames \
  --input "$game/story_input.txt" --quit-after "${NIVAR_QUIT_AFTER:-120000}" "$@"
