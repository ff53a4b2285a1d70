#!/usr/bin/env bash
# Idle memory (RSS) of the app under a virtual X server: once with no web page
# open (the web engine not started), once with a web page open (a page this
# script serves on 127.0.0.1). Prints the app process's RSS and, with a web
# page, that of the web engine's helper processes.
#
#   ./scripts/measure_memory.sh            (PELLBROOK_BUILD_DIR selects the build)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${PELLBROOK_BUILD_DIR:-$root/build}
app="$build_dir/bin/pellbrook"
settle=${PELLBROOK_SETTLE_SECONDS:-15}

work=$(mktemp -d /tmp/pellbrook-memory.XXXXXX)
mkdir -m 700 "$work/xdg" "$work/site"
printf '<!doctype html><html><head><meta charset="utf-8"><title>协议</title></head><body><h1>用户协议</h1></body></html>' \
  >"$work/site/page.html"
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1]); s.close()')
python3 -m http.server "$port" --bind 127.0.0.1 --directory "$work/site" >/dev/null 2>&1 &
server=$!
trap 'kill $server 2>/dev/null; rm -rf "$work"' EXIT

rss_kb() { awk '/^VmRSS/ {print $2}' "/proc/$1/status" 2>/dev/null || echo 0; }
descendants() {
  local children
  children=$(pgrep -P "$1" || true)
  for c in $children; do echo "$c"; descendants "$c"; done
}

measure() {
  local name=$1
  shift
  local data="$work/$name"
  mkdir -p "$data/Ambervale/Pellbrook"
  printf '[General]\nprivacy_agreement_accepted=b:true\n' >"$data/Ambervale/Pellbrook/preferences.ini"
  LOCALAPPDATA="$data" XDG_RUNTIME_DIR="$work/xdg" QT_QPA_PLATFORM=xcb \
    QTWEBENGINE_CHROMIUM_FLAGS="--disable-gpu" \
    xvfb-run -a -s "-screen 0 1280x900x24" "$app" "$@" >"$work/$name.log" 2>&1 &
  local runner=$!
  sleep "$settle"
  local pid
  pid=$(pgrep -P "$runner" -x pellbrook)
  local app_kb helpers_kb=0
  app_kb=$(rss_kb "$pid")
  for c in $(descendants "$pid"); do helpers_kb=$((helpers_kb + $(rss_kb "$c"))); done
  printf '%-22s app %4d MB   web engine helpers %4d MB\n' "$name" $((app_kb / 1024)) $((helpers_kb / 1024))
  kill "$pid" 2>/dev/null || true
  wait "$runner" 2>/dev/null || true
}

measure no-web-page
measure web-page-open --route /webview --route-extra "{\"url\":\"http://127.0.0.1:$port/page.html\",\"title\":\"协议\"}"
