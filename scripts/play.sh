#!/usr/bin/env bash
# Starts the game in a window, or headless when there is no display.
set -euo pipefail
exe="$1"; shift
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "play: no display found; running the headless demo instead (the bot plays three levels)"
  exec "$exe" --headless --autoplay --levels 3 "$@"
fi
exec "$exe" "$@"
