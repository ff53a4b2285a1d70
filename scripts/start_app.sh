#!/usr/bin/env bash
# Sets up the machine, builds, and starts the app. Without a display the app runs
# under a virtual X server (xvfb-run) so the command still works over SSH.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
"$root/scripts/build.sh"
build_dir=${PELLBROOK_BUILD_DIR:-$root/build}

export QTWEBENGINE_CHROMIUM_FLAGS="${QTWEBENGINE_CHROMIUM_FLAGS:---disable-gpu}"
if [[ $(id -u) -eq 0 ]]; then export QTWEBENGINE_DISABLE_SANDBOX=1; fi

app=("$build_dir/bin/pellbrook" "$@")
if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
  echo "start_app: no display found; running under xvfb-run" >&2
  exec xvfb-run -a -s "-screen 0 1280x800x24" "${app[@]}"
fi
exec "${app[@]}"
