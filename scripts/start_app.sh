#!/usr/bin/env bash
# Sets up the machine, builds, and starts the app against the dev server (the
# stand-in for the maker's API server, tools/dev_server/) on 127.0.0.1. The dev
# server's console lines go to this terminal; it stops when the app exits.
# Without a display the app runs under a virtual X server (xvfb-run) so the
# command still works over SSH.
#   PELLBROOK_DEV_SERVER_PORT  port of the dev server (default 8787)
#   PELLBROOK_DEV_SERVER_DATA  its data folder (default: its own default)
#   PELLBROOK_API_BASE_URL     set it to use another server instead
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
"$root/scripts/build.sh"
build_dir=${PELLBROOK_BUILD_DIR:-$root/build}

export QTWEBENGINE_CHROMIUM_FLAGS="${QTWEBENGINE_CHROMIUM_FLAGS:---disable-gpu}"
if [[ $(id -u) -eq 0 ]]; then export QTWEBENGINE_DISABLE_SANDBOX=1; fi

server_pid=
stop_server() {
  if [[ -n "$server_pid" ]] && kill -0 "$server_pid" 2>/dev/null; then
    kill "$server_pid" 2>/dev/null || true
    wait "$server_pid" 2>/dev/null || true
  fi
}
trap stop_server EXIT
trap 'exit 130' INT TERM

if [[ -z "${PELLBROOK_API_BASE_URL:-}" ]]; then
  port=${PELLBROOK_DEV_SERVER_PORT:-8787}
  server_args=(--port "$port")
  if [[ -n "${PELLBROOK_DEV_SERVER_DATA:-}" ]]; then server_args+=(--data "$PELLBROOK_DEV_SERVER_DATA"); fi
  "$build_dir/bin/pellbrook_dev_server" "${server_args[@]}" &
  server_pid=$!
  # Ready once the port answers; a server that exits (port taken) stops us.
  for _ in $(seq 1 50); do
    if ! kill -0 "$server_pid" 2>/dev/null; then
      echo "start_app: the dev server did not start (is port $port in use? set PELLBROOK_DEV_SERVER_PORT)" >&2
      exit 1
    fi
    if (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then break; fi
    sleep 0.1
  done
  export PELLBROOK_API_BASE_URL="http://127.0.0.1:$port/qlv4"
fi

app=("$build_dir/bin/pellbrook" "$@")
if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
  echo "start_app: no display found; running under xvfb-run" >&2
  app=(xvfb-run -a -s "-screen 0 1280x800x24" "${app[@]}")
fi
status=0
"${app[@]}" || status=$?
exit "$status"
