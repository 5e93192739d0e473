#!/usr/bin/env bash
# Sonvira beside bare `mpv --no-video` in the desktop players' harness (players.sh and its lib/):
# launch to window and to sound, CPU seconds per minute of playback with the window shown, and PSS,
# compared through the ratio columns of the same run. Three Sonvira rows: the default configuration,
# the same with 10,000 liked tracks, and OpenGL forced (QT_QUICK_BACKEND=opengl).
# Run as root: the harness makes its own user, X server, sound server and session bus.
# Usage: bench/peers.sh HARNESS_DIR [BUILD_DIR [RUNS]] [-- more players.sh options]
set -euo pipefail
harness=$(readlink -f "$1")
build=${2:-build}
runs=${3:-3}
shift $(($# < 3 ? $# : 3))
[[ ${1:-} == -- ]] && shift

# The harness's user reads the binary and the start script from a folder of their own, so a rebuild
# during the run changes nothing.
stage=$(mktemp -d /tmp/sonvira-peers.XXXXXX)
trap 'rm -rf "$stage"' EXIT
cp "$build/src/app/sonvira" "$stage/"
cp -r "$harness/lib" "$stage/lib"
chmod -R a+rX "$stage"

start="bash $stage/lib/sonvira_signed_in.sh $stage/sonvira"
bash "$harness/players.sh" --peers mpv --runs "$runs" \
    --cmd "sonvira=$start" \
    --cmd "sonvira_10k=FAVS=10000 $start" \
    --cmd "sonvira_gl=QT_QUICK_BACKEND=opengl $start" \
    "$@"
