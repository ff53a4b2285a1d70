#!/usr/bin/env bash
# Builds into ./build (Ninja, RelWithDebInfo by default): the named targets, or
# everything. The build folder is configured only when it is new, when
# PELLBROOK_CMAKE_ARGS is given, or when packages changed since the last
# configure (what CMake found may be stale); otherwise the build itself re-runs
# CMake when a CMakeLists.txt or the set of source files changed.
#   build.sh [TARGET...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${PELLBROOK_BUILD_DIR:-$root/build}
jobs=${PELLBROOK_JOBS:-$(nproc)}
stamp=$build_dir/CMakeFiles/pellbrook-configured
if [[ ! -f "$build_dir/build.ninja" || ! -f "$stamp" || -n "${PELLBROOK_CMAKE_ARGS:-}" ||
      /var/lib/dpkg/status -nt "$stamp" ]]; then
  cmake -S "$root" -B "$build_dir" -G Ninja ${PELLBROOK_CMAKE_ARGS:-}
  touch "$stamp"
fi
targets=()
if (($# > 0)); then targets=(--target "$@"); fi
cmake --build "$build_dir" -j "$jobs" "${targets[@]}"
