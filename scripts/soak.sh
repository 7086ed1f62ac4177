#!/usr/bin/env bash
# Soak run: the bot plays LEVELS loads headless in a fresh data folder; this
# prints levels per second, the peak resident memory, and the resident memory
# at load 100 against the last load (a long run must stay flat: within 10 %).
# Exits non-zero when the bot did not play every load or the memory grew.
#   scripts/soak.sh build/bin/sawdash [LEVELS]
set -euo pipefail
exe="$1"
levels="${2:-1000}"
export SDL_VIDEODRIVER="${SDL_VIDEODRIVER:-offscreen}" SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"
export ALSOFT_DRIVERS="${ALSOFT_DRIVERS:-null}"

data="$(mktemp -d "${TMPDIR:-/tmp}/sawdash-soak.XXXXXX")"
fifo="$data/levels.fifo"
mkfifo "$fifo"
cleanup() { rm -rf "$data"; }
trap cleanup EXIT

kb() { awk -v k="$2" '$1 == k":" { print $2 }' "/proc/$1/status" 2>/dev/null || true; }

# --frames lifts the default cap of an hour of game time, which is for the
# whole process and would end the run after about a hundred levels.
start=$(date +%s.%N)
last=$start
# Line-buffered, so that each level line arrives as it is written.
stdbuf -oL "$exe" --headless --autoplay --levels "$levels" --frames 100000000 --data-dir "$data/data" \
  >"$fifo" 2>"$data/stderr.log" &
pid=$!

done_levels=0
rss_at_100=""
rss_last=0
peak=0
stalled=0
# A level takes well under a second of wall time; STALL seconds without one is a stall.
stall="${STALL:-120}"
exec 3<"$fifo"
while true; do
  if ! IFS= read -r -t "$stall" line <&3; then
    if kill -0 "$pid" 2>/dev/null && [ -z "$line" ]; then
      stalled=1
      kill "$pid" 2>/dev/null || true
    fi
    break
  fi
  case "$line" in
    level=*) ;;
    *) continue ;;
  esac
  done_levels=$((done_levels + 1))
  last=$(date +%s.%N)
  rss=$(kb "$pid" VmRSS)
  hwm=$(kb "$pid" VmHWM)
  [ -n "$rss" ] && rss_last=$rss
  [ -n "$hwm" ] && [ "$hwm" -gt "$peak" ] && peak=$hwm
  [ "$done_levels" -eq 100 ] && rss_at_100=$rss_last
  if [ $((done_levels % 100)) -eq 0 ]; then
    echo "soak: $done_levels loads, resident $((rss_last / 1024)) MB"
  fi
done
hwm=$(kb "$pid" VmHWM)
[ -n "$hwm" ] && [ "$hwm" -gt "$peak" ] && peak=$hwm
exec 3<&-
status=0
wait "$pid" || status=$?

# The rate counts up to the last level played, not the wait of a stall.
seconds=$(awk -v a="$start" -v b="$last" 'BEGIN { printf "%.1f", b - a }')
rate=$(awk -v n="$done_levels" -v s="$seconds" 'BEGIN { printf "%.2f", (s > 0 ? n / s : 0) }')
echo "soak: $done_levels of $levels loads in $seconds s: $rate levels/s, peak memory $((peak / 1024)) MB"
ok=1
if [ "$stalled" -eq 1 ]; then
  echo "soak: no level ended for $stall s after load $done_levels; the run was stopped. The log ends with:"
  tail -3 "$data/stderr.log"
  ok=0
elif [ "$status" -ne 0 ]; then
  echo "soak: sawdash exited with status $status; its last lines:"
  tail -5 "$data/stderr.log"
  ok=0
fi
if [ "$stalled" -eq 0 ] && [ "$done_levels" -lt "$levels" ]; then
  echo "soak: the bot played $done_levels of $levels loads; the log ends with:"
  tail -3 "$data/stderr.log"
  ok=0
fi
if [ -n "$rss_at_100" ]; then
  growth=$(awk -v a="$rss_at_100" -v b="$rss_last" 'BEGIN { printf "%.1f", (b - a) * 100.0 / a }')
  echo "soak: resident memory $((rss_at_100 / 1024)) MB at load 100, $((rss_last / 1024)) MB at load $done_levels ($growth %)"
  if awk -v g="$growth" 'BEGIN { exit !(g > 10.0) }'; then
    echo "soak: memory grew more than 10 % from load 100"
    ok=0
  fi
fi
[ "$ok" -eq 1 ]
