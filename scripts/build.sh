#!/usr/bin/env bash
# Configures and builds everything into ./build (Ninja, RelWithDebInfo by default).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${PELLBROOK_BUILD_DIR:-$root/build}
jobs=${PELLBROOK_JOBS:-$(nproc)}
cmake -S "$root" -B "$build_dir" -G Ninja ${PELLBROOK_CMAKE_ARGS:-}
cmake --build "$build_dir" -j "$jobs"
