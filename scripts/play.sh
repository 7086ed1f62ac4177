#!/usr/bin/env bash
# Starts the game in a window, or headless when there is no display.
set -euo pipefail
exe="$1"; shift
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "play: no display found; running the headless demo instead"
  exec "$exe" --headless --autoplay "$@"
fi
exec "$exe" "$@"
