#!/bin/sh
# Builds the player with all its tests and runs them.
#   sh tools/test.sh [BUILD_DIR]          (default: build-test)
# Run as root on Debian or Ubuntu, it first installs what the build and the
# tests need. TARVEX_CMAKE_ARGS adds configure arguments (the compiler comes
# from CXX, as usual with CMake).
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build-test}
packages="cmake make g++ clang pkg-config libgtest-dev libgmock-dev libbenchmark-dev libasound2-dev
  libflac-dev libncurses-dev libsndfile1-dev alsa-oss tmux"

if [ "$(id -u)" = 0 ] && command -v apt-get >/dev/null 2>&1; then
  missing=
  for package in $packages; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' ||
      missing="$missing $package"
  done
  if [ -n "$missing" ]; then
    apt-get update
    DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends $missing
  fi
fi

jobs=$(nproc 2>/dev/null || echo 2)
# shellcheck disable=SC2086
cmake -S "$root" -B "$build" ${TARVEX_CMAKE_ARGS:-}
cmake --build "$build" -j "$jobs"
cd "$build"
ctest --output-on-failure -j "$jobs"
