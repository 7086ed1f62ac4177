#!/usr/bin/env bash
# CI: every test again in a build with the asserts on (RelWithDebInfo without
# NDEBUG, so SAWDASH_ASSERT and assert() are checked) and warnings as errors.
# Its own build folder: the default build stays as `make test` leaves it.
#   ASSERTS_BUILD_DIR  the folder (default build-asserts)
#   JOBS               parallel jobs (default: the cores)
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR="${ASSERTS_BUILD_DIR:-build-asserts}"
JOBS="${JOBS:-$(nproc 2>/dev/null || echo 2)}"
export SDL_VIDEODRIVER="${SDL_VIDEODRIVER:-offscreen}" SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"
export ALSOFT_DRIVERS="${ALSOFT_DRIVERS:-null}"

bash scripts/deps.sh
mkdir -p "$BUILD_DIR"
cmake -S . -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSAWDASH_ASSERTS=ON -DSAWDASH_WERROR=ON \
  > "$BUILD_DIR/configure.log" 2>&1 || { cat "$BUILD_DIR/configure.log"; exit 1; }
cmake --build "$BUILD_DIR" -j "$JOBS"
cd "$BUILD_DIR"
ctest --output-on-failure -j "$JOBS" --timeout 600
