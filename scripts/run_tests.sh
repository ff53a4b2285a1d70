#!/usr/bin/env bash
# Sets up the machine, builds, and runs every test. This is the README's test
# command and what CI runs.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
"$root/scripts/setup_windows_cross.sh"
# Without debug info the full build needs a few GB of disk rather than tens.
export PELLBROOK_CMAKE_ARGS=${PELLBROOK_CMAKE_ARGS:--DPELLBROOK_DEBUG_INFO=OFF}
"$root/scripts/build.sh"
build_dir=${PELLBROOK_BUILD_DIR:-$root/build}

# Headless: no display, a private runtime folder, WebEngine allowed to run as root.
export QT_QPA_PLATFORM=offscreen
export XDG_RUNTIME_DIR=$(mktemp -d /tmp/pellbrook-xdg.XXXXXX)
chmod 700 "$XDG_RUNTIME_DIR"
export QTWEBENGINE_DISABLE_SANDBOX=1
export QTWEBENGINE_CHROMIUM_FLAGS="--disable-gpu"

cd "$build_dir"
ctest --output-on-failure -j "${PELLBROOK_TEST_JOBS:-$(nproc)}" --timeout 600
