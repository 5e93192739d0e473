#!/usr/bin/env bash
# Builds the readers' libFuzzer targets with clang (ASan + UBSan) in build-fuzz and runs each one for
# the given number of seconds (60 by default) on a copy of its kept inputs in tests/fuzz/corpus.
# An input that breaks a reader is left as build-fuzz/crashes/<reader>/crash-*; once fixed, it goes to
# tests/fuzz/corpus/<reader>/ so that the ordinary test build replays it (test_fuzzreplay).
#   scripts/fuzz.sh [seconds] [reader...]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
shift || true
build=${SONVIRA_FUZZ_BUILD_DIR:-build-fuzz}
command -v clang++ >/dev/null || { echo "fuzz.sh needs clang (apt-get install clang lld llvm)" >&2; exit 2; }
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
[ -f "$build/build.ninja" ] || cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DSONVIRA_FUZZ=ON
cmake --build "$build" -j"$(nproc)" --target fuzz_targets
readers=("$@")
[ ${#readers[@]} -gt 0 ] || readers=($(ls tests/fuzz/corpus))
export ASAN_OPTIONS="detect_leaks=0:${ASAN_OPTIONS:-}" QT_LOGGING_RULES="*=false"
failed=0
for reader in "${readers[@]}"; do
  work="$build/corpus/$reader" crashes="$build/crashes/$reader"
  mkdir -p "$work" "$crashes"
  cp -n tests/fuzz/corpus/"$reader"/* "$work"/ 2>/dev/null || true
  log="$build/fuzz-$reader.log"
  if "$build/tests/fuzz/fuzz_$reader" -max_total_time="$seconds" -max_len=65536 -timeout=10 \
      -artifact_prefix="$crashes/" "$work" >"$log" 2>&1; then
    status=ok
  else
    status=FAILED failed=1
  fi
  runs=$(grep -oE 'Done [0-9]+ runs' "$log" | grep -oE '[0-9]+' || echo "?")
  echo "$reader: $status, $runs executions in ${seconds}s (log $log)"
done
exit $failed
