#!/usr/bin/env bash
# Installs what is missing, builds, starts the local music service and the app against it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
build=${SONVIRA_BUILD_DIR:-build}
# ccache finds earlier builds of the same sources also from another checkout folder.
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
[ -f "$build/build.ninja" ] || cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER_LAUNCHER=ccache
cmake --build "$build" -j"$(nproc)"

service="$build/devservice/sonvira-devservice"
if [ -x "$service" ] && [ -z "${SONVIRA_BASE_URL:-}" ]; then
  service_out=$(mktemp)
  "$service" --dev-mail >"$service_out" &
  service_pid=$!
  trap 'kill $service_pid 2>/dev/null || true; rm -f "$service_out"' EXIT
  # The app trusts the update offers the service signs once it is given the service's key, which
  # the service prints at start.
  for _ in $(seq 100); do
    grep -q '^update public key: ' "$service_out" || ! kill -0 $service_pid 2>/dev/null && break
    sleep 0.1
  done
  SONVIRA_UPDATE_PUBLIC_KEY=$(sed -n 's/^update public key: //p' "$service_out")
  export SONVIRA_UPDATE_PUBLIC_KEY
fi

app=("$build/src/app/sonvira" "$@")
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  # No display here: run in a virtual one (screenshots: import -window root, or the app's own hook).
  xvfb-run -a -s "-screen 0 1280x800x24" "${app[@]}"
else
  "${app[@]}"
fi
