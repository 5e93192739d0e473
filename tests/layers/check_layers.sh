#!/usr/bin/env bash
# Fails when a module includes a header of a module it may not use. The layers, top to bottom:
# app → ui → library → (service, playback, appearance) → core; platform stands alone, and service
# and playback never use each other.
set -euo pipefail
src=${1:?usage: check_layers.sh <src dir>}

allowed() {
  case $1 in
    core) echo "core" ;;
    platform) echo "platform" ;;
    service | playback | appearance) echo "$1 core" ;;
    library) echo "library service playback appearance core" ;;
    ui) echo "ui library service playback appearance core" ;;
    app) echo "app ui library service playback appearance platform core" ;;
    *) echo "" ;;
  esac
}

status=0
for dir in "$src"/*/; do
  module=$(basename "$dir")
  uses=" $(allowed "$module") "
  if [ "$uses" = "  " ]; then
    echo "unknown module: $module (add it to the layers here and in docs/architecture.md)"
    status=1
    continue
  fi
  while IFS=: read -r file line used; do
    if [[ "$uses" != *" $used "* ]]; then
      echo "$file:$line: $module may not use $used"
      status=1
    fi
  done < <(grep -rnoE '^#include "[a-z]+/' "$dir" | sed -E 's/#include "([a-z]+)\//\1/')
done
[ $status -eq 0 ] && echo "layers: every include follows the layers"
exit $status
