#!/usr/bin/env bash
# Starts the app against the dev server (the stand-in for the maker's API
# server, tools/dev_server/) on 127.0.0.1. On a set-up machine with a current
# build it starts within seconds: it installs only missing packages (asking for
# root only then), configures only a new build folder, and rebuilds only what
# changed in the app and the dev server. The dev server's console lines go to
# this terminal; it stops when the app exits. Without a display the app runs
# under a virtual X server (xvfb-run) so the command still works over SSH.
#   PELLBROOK_DEV_SERVER_PORT  port of the dev server (default 8787)
#   PELLBROOK_DEV_SERVER_DATA  its data folder (default: its own default)
#   PELLBROOK_DEV_SERVER_TLS_PORT  port of its hosted web pages over TLS (default 8788); the
#                              web engine reaches the file server's host name there
#   PELLBROOK_API_BASE_URL     set it to use another server instead
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${PELLBROOK_BUILD_DIR:-$root/build}
"$root/scripts/setup.sh"
# A build with nothing to do says so in two lines; keep the start quiet.
"$root/scripts/build.sh" pellbrook pellbrook_dev_server 2>&1 |
  { grep --line-buffered -v -e '^ninja: no work to do\.$' -e 'Re-checking globbed directories\.\.\.$' || true; }

export QTWEBENGINE_CHROMIUM_FLAGS="${QTWEBENGINE_CHROMIUM_FLAGS:---disable-gpu}"
# Pages the dev server serves over TLS use the checked-in throw-away
# certificate; the web engine trusts that one key and no other.
QTWEBENGINE_CHROMIUM_FLAGS+=" --ignore-certificate-errors-spki-list=$(cat "$root/tools/api_server_kit/test_tls/spki_pin.txt")"
if [[ $(id -u) -eq 0 ]]; then export QTWEBENGINE_DISABLE_SANDBOX=1; fi
# Qt wants a private runtime folder; a root shell or SSH session may have none.
if [[ -z "${XDG_RUNTIME_DIR:-}" ]]; then
  export XDG_RUNTIME_DIR=$(mktemp -d /tmp/pellbrook-xdg.XXXXXX)
  chmod 700 "$XDG_RUNTIME_DIR"
fi

server_pid=
stop_server() {
  if [[ -n "$server_pid" ]] && kill -0 "$server_pid" 2>/dev/null; then
    kill "$server_pid" 2>/dev/null || true
    wait "$server_pid" 2>/dev/null || true
  fi
}
trap stop_server EXIT
trap 'exit 130' INT TERM

app=("$build_dir/bin/pellbrook" "$@")
display=
if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
  app=(xvfb-run -a -s "-screen 0 1280x800x24" "${app[@]}")
  display=" under xvfb-run (no display found)"
fi

if [[ -n "${PELLBROOK_API_BASE_URL:-}" ]]; then
  echo "start_app: starting 青岚题库 ($build_dir/bin/pellbrook)$display against $PELLBROOK_API_BASE_URL"
else
  port=${PELLBROOK_DEV_SERVER_PORT:-8787}
  export PELLBROOK_API_BASE_URL="http://127.0.0.1:$port/qlv4"
  echo "start_app: starting 青岚题库 ($build_dir/bin/pellbrook)$display against the dev server at" \
    "$PELLBROOK_API_BASE_URL; its verification codes (验证码) appear in this terminal between >>> and <<<"
  tls_port=${PELLBROOK_DEV_SERVER_TLS_PORT:-8788}
  server_args=(--port "$port" --tls-port "$tls_port")
  # The hosted pages (/web-unified/...) and the chapter tutorials come from the
  # dev server in place of the file server and the tutorial site.
  file_host=$(sed -n 's/^PELLBROOK_FILE_SERVER_HOST:STRING=//p' "$build_dir/CMakeCache.txt")
  tutorial_host=$(sed -n 's|^PELLBROOK_TUTORIAL_BASE_URL:STRING=https://\([^/:]*\).*|\1|p' "$build_dir/CMakeCache.txt")
  rules=()
  for host in $file_host $tutorial_host; do rules+=("MAP $host 127.0.0.1:$tls_port"); done
  if ((${#rules[@]})); then
    QTWEBENGINE_CHROMIUM_FLAGS+=" --host-resolver-rules=\"$(IFS=,; echo "${rules[*]}")\""
  fi
  # The hosted mock exam runs on the dev server's page (development builds);
  # the page probe trusts the test certificate as a CA.
  export PELLBROOK_MOCK_EXAM_ENTRY_URL="https://127.0.0.1:$tls_port/web-unified/mock-exam/index.html"
  export PELLBROOK_MOCK_EXAM_CA_FILE="$root/tools/api_server_kit/test_tls/cert.pem"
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
fi

status=0
"${app[@]}" || status=$?
exit "$status"
