#!/usr/bin/env bash
# Cold start to first frame and resident memory at the gated frame, under Xvfb.
# Usage: bench/startup.sh [build dir] [runs]
set -euo pipefail
build=${1:-build}
runs=${2:-5}
app="$build/src/app/sonvira"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export XDG_DATA_HOME="$tmp/data" XDG_CONFIG_HOME="$tmp/config" SONVIRA_AUDIO_OUTPUT=null
export QT_LOGGING_RULES="sonvira.startup.debug=true"

xvfb-run -a -s "-screen 0 1280x800x24" bash -c '
  app=$1; runs=$2; tmp=$3
  for i in $(seq "$runs"); do
    start=$(date +%s%3N)
    "$app" 2>"$tmp/log" & pid=$!
    for _ in $(seq 100); do grep -q "first frame at" "$tmp/log" && break; sleep 0.05; done
    frame=$(grep -o "first frame at [0-9]*" "$tmp/log" | grep -o "[0-9]*$")
    sleep 3 # splash over: the gated frame
    rss=$(awk "/VmRSS/ {print \$2}" /proc/$pid/status)
    kill $pid; wait $pid 2>/dev/null || true
    echo "run $i: first frame $((frame - start)) ms, resident memory at the gated frame $((rss / 1024)) MiB"
  done' _ "$app" "$runs" "$tmp"
