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
  "$service" --dev-mail &
  service_pid=$!
  trap 'kill $service_pid 2>/dev/null || true' EXIT
fi

app=("$build/src/app/sonvira" "$@")
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  # No display here: run in a virtual one (screenshots: import -window root, or the app's own hook).
  xvfb-run -a -s "-screen 0 1280x800x24" "${app[@]}"
else
  "${app[@]}"
fi
