#!/bin/sh
# Builds the libFuzzer targets (clang, -DTARVEX_FUZZ=ON) and runs each of
# them on its seed corpus, generated from the robustness cases.
#   sh tools/fuzz.sh [BUILD_DIR [SECONDS [WORK_DIR]]]
# SECONDS is the time per target (default 60). Inputs grow to 1 MiB, since
# loads that go over the file once per header only show on large files, and
# an input that takes over 5 s is a finding. New corpus entries and any
# finding (crash-*, leak-*, timeout-*, oom-*) stay in WORK_DIR (default
# BUILD_DIR/fuzz-work). Exits non-zero on the first target with a finding.
# Run as root on Debian or Ubuntu, it first installs clang and libFuzzer.
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build-fuzz}
seconds=${2:-60}
work=${3:-$build/fuzz-work}

if [ "$(id -u)" = 0 ] && command -v apt-get >/dev/null 2>&1; then
  missing=
  for package in cmake make clang libclang-rt-dev; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' ||
      missing="$missing $package"
  done
  if [ -n "$missing" ]; then
    apt-get update
    DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends $missing
  fi
fi

jobs=$(nproc 2>/dev/null || echo 2)
CXX=${FUZZ_CXX:-clang++} cmake -S "$root" -B "$build" -DTARVEX_FUZZ=ON -DCMAKE_CXX_FLAGS=-Werror
cmake --build "$build" -j "$jobs"

mkdir -p "$work"
"$build/fuzz/tarvex_fuzz_seeds" "$work/seeds"
status=0
for target in "$build"/fuzz/fuzz_*; do
  name=$(basename "$target")
  format=${name#fuzz_}
  corpus=$work/corpus-$format
  artifacts=$work/findings-$format
  mkdir -p "$corpus" "$artifacts"
  [ -d "$work/seeds/$format" ] && cp "$work/seeds/$format"/* "$corpus"/ 2>/dev/null || true
  echo "--- $name for $seconds s"
  if ! "$target" -max_total_time="$seconds" -max_len=1048576 -timeout=5 -rss_limit_mb=2048 \
      -print_final_stats=1 -artifact_prefix="$artifacts/" "$corpus" >"$work/$name.log" 2>&1; then
    echo "$name: finding (see $artifacts)"
    tail -n 60 "$work/$name.log"
    status=1
    continue
  fi
  grep -E 'DONE|stat::number_of_executed_units' "$work/$name.log" || true
  if [ -n "$(ls -A "$artifacts")" ]; then
    echo "$name: findings in $artifacts"
    status=1
  fi
done
exit "$status"
