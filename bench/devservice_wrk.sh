#!/usr/bin/env bash
# Requests per second of the local music service on loopback, measured with wrk (apt-get install wrk):
# GET /api/popular, and a ranged 1 MiB read of synthesised audio. Prints wrk's figures; never fails
# on a number. Usage: bench/devservice_wrk.sh [build dir] [seconds] [connections]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-${SONVIRA_BUILD_DIR:-build}}
seconds=${2:-10}
connections=${3:-16}
service="$build/devservice/sonvira-devservice"
command -v wrk >/dev/null || { echo "wrk is not installed (apt-get install wrk)" >&2; exit 1; }
[ -x "$service" ] || { echo "no $service: build the sonvira-devservice target first" >&2; exit 1; }

work=$(mktemp -d)
"$service" --port 0 --data "$work/data" >"$work/out" 2>/dev/null &
service_pid=$!
trap 'kill "$service_pid" 2>/dev/null || true; wait "$service_pid" 2>/dev/null || true; rm -rf "$work"' EXIT
for _ in $(seq 50); do grep -q listening "$work/out" && break; sleep 0.1; done
base=$(grep -o 'http://127\.0\.0\.1:[0-9]*' "$work/out")
# A track of the catalogue's own audio (the first popular one with a service path).
audio=$(curl -s "$base/api/popular?limit=100" | grep -o '"url":"/audio/[^"]*"' | head -1 | cut -d'"' -f4)

echo "== GET /api/popular?limit=50 ($connections connections, ${seconds}s)"
wrk -t2 -c"$connections" -d"${seconds}s" "$base/api/popular?limit=50"
echo
echo "== GET $audio with Range: bytes=1048576-2097151 (1 MiB; $connections connections, ${seconds}s)"
wrk -t2 -c"$connections" -d"${seconds}s" -H "Range: bytes=1048576-2097151" "$base$audio"
