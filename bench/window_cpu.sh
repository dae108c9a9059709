#!/usr/bin/env bash
# The program's share of a core in a window under Xvfb, from its /proc/PID/stat over 20 s: while it
# draws (music off) and while it waits in a pause. Usage: bench/window_cpu.sh [BUILD_OUT_DIR]
# [SCREEN]; SCREEN (Xvfb's) decides the window's size: the default 1280x1100x24 gives 1280x960, 2x.
set -euo pipefail
out=$(cd "${1:-build/out}" && pwd)
screen=${2:-1280x1100x24}
seconds=20
work=$(mktemp -d)
exec 3< <(exec Xvfb -displayfd 1 -screen 0 "$screen" -nolisten tcp 2>/dev/null)
xvfb=$!
read -r display <&3
trap 'kill $xvfb 2>/dev/null; rm -rf "$work"' EXIT
cp "$out/QELTITLE.EXE" "$work/"
hz=$(getconf CLK_TCK)

ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }

# name, key script: the share of a core after the title program and a settling second.
measure() {
  cd "$work"
  DISPLAY=:$display SDL_AUDIODRIVER=dummy "$out/qel30g8" --keys "$2" >/dev/null 2>&1 &
  local pid=$!
  cd - >/dev/null
  sleep 7
  local before=$(ticks $pid)
  sleep $seconds
  local after=$(ticks $pid)
  kill $pid; wait $pid 2>/dev/null || true
  local permille=$(( (after - before) * 1000 / (seconds * hz) ))
  echo "$1: $(( permille / 10 )).$(( permille % 10 )) % of a core"
}

measure "drawing, music off" "wait:600000 Esc"
measure "paused" "wait:3000 P wait:600000 Esc"
