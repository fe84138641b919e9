#!/usr/bin/env bash
# Plays the sample's road twice, as the run command does (scripts/run), and compares the two
# summaries line by line: every count the road prints comes from frames and events, so the two
# must be the same, and the road must have been played to its end. Usage: SameSummaryTwice.sh
# BUILD_DIR (the build that holds the host, the module and the test servers).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:?usage: SameSummaryTwice.sh BUILD_DIR}

summary() { sed -n '/^== road summary/,/^== test servers/p' "$1" | grep -E '^(road stage |road totals:|road summary:|road stopped:)' || true; }

for run in first second; do
  if ! GC_SKIP_SETUP=1 GC_SKIP_BUILD=1 GC_BUILD_DIR="$build" bash "$root/scripts/run" >"$build/road-$run.txt" 2>&1; then
    echo "the $run run failed:"
    cat "$build/road-$run.txt"
    exit 1
  fi
done
first=$(summary "$build/road-first.txt")
second=$(summary "$build/road-second.txt")
if [ "$first" != "$second" ]; then
  echo "the summaries of two runs differ:"
  diff <(echo "$first") <(echo "$second") || true
  exit 1
fi
if ! grep -q '^road summary: the whole road played' <<<"$first"; then
  echo "the road was not played to its end:"
  echo "$first"
  exit 1
fi
echo "the same summary on both runs:"
echo "$first"
