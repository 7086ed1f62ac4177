#!/usr/bin/env bash
# Builds the project with AddressSanitizer and UndefinedBehaviorSanitizer
# into BUILD_DIR and runs every test there, as CI does (no display, no sound
# device). Any sanitizer report fails its test.
#   scripts/test-asan.sh [BUILD_DIR] [JOBS]
set -euo pipefail
cd "$(dirname "$0")/.."
dir="${1:-build-asan}"
jobs="${2:-$(nproc 2>/dev/null || echo 2)}"
flags="-fsanitize=address,undefined -fno-omit-frame-pointer"

mkdir -p "$dir"
cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
  >"$dir/configure.log" 2>&1 || { cat "$dir/configure.log"; exit 1; }
cmake --build "$dir" -j "$jobs"

export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ALSOFT_DRIVERS=null
# Mesa unloads its driver before the leak check, which then cannot see the
# driver's own pointers (see scripts/sanitizers/lsan.supp): a preloaded
# library is never unloaded. ASan must otherwise come first among the
# preloaded libraries; the driver is not instrumented, so that order does not matter.
driver=""
for d in /usr/lib/*/dri/swrast_dri.so /usr/lib64/dri/swrast_dri.so /usr/lib/dri/swrast_dri.so; do
  if [ -f "$d" ]; then driver="$d"; break; fi
done
if [ -n "$driver" ]; then
  export LD_PRELOAD="$driver${LD_PRELOAD:+:$LD_PRELOAD}"
fi
export ASAN_OPTIONS="detect_leaks=1:verify_asan_link_order=0:detect_stack_use_after_return=1:check_initialization_order=1"
export LSAN_OPTIONS="suppressions=$PWD/scripts/sanitizers/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
cd "$dir"
ctest --output-on-failure -j "$jobs" --timeout 900
