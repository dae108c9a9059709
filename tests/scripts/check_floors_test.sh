#!/usr/bin/env bash
# scripts/check-floors on small trees: each case a few files, whether it passes, and what the
# message must name.
set -uo pipefail
check=$1/scripts/check-floors
failures=0
# case name | expected status | text the output must hold | files as path=first line, blank-separated
cases=(
  "clean|0|every include points down|machine/screen.h= machine/screen.cpp=#include\"machine/screen.h\" session/journal.cpp=#include\"machine/screen.h\""
  "upward|1|machine/screen.cpp includes session/journal.h|session/journal.h= machine/screen.cpp=#include\"session/journal.h\""
  "sideways|1|backends/window/a.cpp includes backends/web/b.h|backends/web/b.h= backends/window/a.cpp=#include\"backends/web/b.h\""
  "null stand-in|0|every include points down|backends/video/video_file.h= backends/video/null/no_video.cpp=#include\"backends/video/video_file.h\""
  "header and source cycle|1|  session/journal|session/journal.h= session/journal.cpp=#include\"session/command_line.h\" session/command_line.h= session/command_line.cpp=#include\"session/journal.h\""
  "no floor|1|folder stray stands on no floor|stray/a.cpp="
)
for row in "${cases[@]}"; do
  IFS='|' read -r name want text files <<<"$row"
  tree=$(mktemp -d)
  for entry in $files; do
    path=${entry%%=*}; line=${entry#*=}
    mkdir -p "$tree/$(dirname "$path")"
    printf '%s\n' "${line/\#include/#include }" >"$tree/$path"
  done
  output=$("$check" "$tree" 2>&1); status=$?
  if [ "$status" != "$want" ] || ! grep -qF -- "$text" <<<"$output"; then
    echo "FAILED: $name: status $status (want $want), output:"; echo "$output"; failures=$((failures + 1))
  fi
  rm -rf "$tree"
done
echo "$(( ${#cases[@]} - failures )) passed, $failures failed"
[ "$failures" = 0 ]
