#!/usr/bin/env bash
# A window session of each generator under Xvfb at 2x (1280x960), music on, for SECONDS (default
# 600): its journal's size and clock lines (those scaled to an hour), its resident memory 15 s in
# and at its largest, so growth shows, and whether a replay takes the journal. The ten run two at
# a time. SPEED is --speed's (default 10000; max: unpaced), MUSIC "on" (default) or "off".
# Usage: bench/window_journal.sh [BUILD_OUT_DIR] [SECONDS] [SPEED] [MUSIC]
set -euo pipefail
out=$(cd "${1:-build/out}" && pwd)
seconds=${2:-600}
speed=${3:-10000}
music=${4:-on}
music_key=M
[ "$music" = off ] && music_key=""
work=$(mktemp -d)
exec 3< <(exec Xvfb -displayfd 1 -screen 0 1280x1100x24 -nolisten tcp 2>/dev/null)
xvfb=$!
read -r display <&3
trap 'kill $xvfb 2>/dev/null; rm -rf "$work"' EXIT

rss_kib() { awk '/^VmRSS/ {print $2}' "/proc/$1/status" 2>/dev/null || echo 0; }

# F1..F10: the run's figures in its folder.
session() {
  local dir="$work/$1" early=0 peak=0 now
  mkdir -p "$dir"
  cp "$out/QELTITLE.EXE" "$dir/"
  cd "$dir"
  DISPLAY=:$display SDL_AUDIODRIVER=dummy "$out/qel30g8" --max-seconds "$seconds" \
    --speed "$speed" --keys "$1 $music_key" --journal j.txt >/dev/null 2>&1 &
  local pid=$! t=0
  while kill -0 $pid 2>/dev/null; do
    sleep 1; t=$((t + 1))
    now=$(rss_kib $pid); now=${now:-0}
    [ "$t" -eq 15 ] && early=$now
    [ "$now" -gt "$peak" ] && peak=$now
  done
  wait $pid || true
  echo "$early $peak" > rss.txt
}

report() {
  local dir="$work/$1" bytes clocks clock_bytes
  bytes=$(stat -c %s "$dir/j.txt")
  clocks=$(grep -c '^clock ' "$dir/j.txt" || true)
  clock_bytes=$(grep '^clock ' "$dir/j.txt" | wc -c)
  read -r early peak < "$dir/rss.txt"
  # Refused before anything plays, or accepted (and ended at once by the time limit).
  replay=$(cd "$dir" && "$out/qel30g8" --headless --replay j.txt --max-seconds 0 2>&1 >/dev/null |
           grep -o -e 'a session of [0-9:.]*' -e 'cannot replay.*' | head -1)
  echo "$1: journal $bytes bytes, $clocks clock lines ($(( clock_bytes * 3600 / seconds )) bytes" \
       "an hour); memory $(( early / 1024 )) MiB at 15 s, $(( peak / 1024 )) MiB at most;" \
       "replay: ${replay:-none}"
}

for pair in "F1 F2" "F3 F4" "F5 F6" "F7 F8" "F9 F10"; do
  pids=()
  for g in $pair; do session "$g" & pids+=($!); done
  wait "${pids[@]}"  # not Xvfb
done
for g in F1 F2 F3 F4 F5 F6 F7 F8 F9 F10; do report "$g"; done
