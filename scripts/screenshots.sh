#!/usr/bin/env bash
# Screenshots of the app window under a virtual X server, each from a fresh
# data folder: the start-up steps (privacy dialog, the progress card while the
# question bank is prepared, the home tab), a web page served on 127.0.0.1,
# and the "Default", "Yellow" and "夜间" themes.
#
#   ./scripts/screenshots.sh [OUT_DIR]      (default: build/screenshots)
#
# Builds the app first when it is missing; set PELLBROOK_BUILD_DIR to use
# another build folder.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${PELLBROOK_BUILD_DIR:-$root/build}
out_dir=${1:-$build_dir/screenshots}
app="$build_dir/bin/pellbrook"
if [[ ! -x "$app" ]]; then
  PELLBROOK_BUILD_DIR="$build_dir" "$root/scripts/build.sh"
fi
mkdir -p "$out_dir"
out_dir=$(cd "$out_dir" && pwd)

work=$(mktemp -d /tmp/pellbrook-shots.XXXXXX)
trap 'rm -rf "$work"' EXIT
mkdir -m 700 "$work/xdg"

# run FILE DELAY_MS [PREFERENCES_LINES] [APP_OPTIONS...]: one shot from a fresh data folder.
run() {
  local file=$1 delay=$2 prefs=$3
  shift 3
  local data="$work/$file"
  mkdir -p "$data/Ambervale/Pellbrook"
  # The preferences store keeps type-tagged values ("s:" text, "b:" bool).
  if [[ -n "$prefs" ]]; then
    printf '[General]\n%b' "$prefs" >"$data/Ambervale/Pellbrook/preferences.ini"
  fi
  # The software scene graph: the same pixels on every run; no page transitions.
  LOCALAPPDATA="$data" XDG_RUNTIME_DIR="$work/xdg" QT_QPA_PLATFORM=xcb QT_QUICK_BACKEND=software \
    PELLBROOK_REDUCED_MOTION=1 QTWEBENGINE_CHROMIUM_FLAGS="--disable-gpu" \
    xvfb-run -a -s "-screen 0 1280x900x24" \
    "$app" --screenshot "$out_dir/$file.png" --screenshot-delay "$delay" "$@"
}
accepted='privacy_agreement_accepted=b:true\n'
shoot() { run "$2" 1500 "theme_mode=s:$1\n$accepted"; }

# Start-up from an empty data folder: the privacy dialog; after acceptance the
# progress card (held while the bank "prepares"); then the home tab.
run startup-1-privacy 1500 ""
run startup-2-progress 1500 "$accepted" --hold-data-preparation 60000
run startup-3-home 2500 "$accepted"

# A web page: served from this machine, shown in WebViewPage.
mkdir -p "$work/site"
cat >"$work/site/agreement.html" <<'HTML'
<!doctype html><html><head><meta charset="utf-8"><title>用户协议</title></head>
<body style="font-family: sans-serif; margin: 32px"><h1>用户协议</h1>
<p>这是一份由截图脚本在本机提供的示例页面，用来检查内嵌网页的显示。</p></body></html>
HTML
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1]); s.close()')
python3 -m http.server "$port" --bind 127.0.0.1 --directory "$work/site" >/dev/null 2>&1 &
server=$!
trap 'kill $server 2>/dev/null; rm -rf "$work"' EXIT
run webview-page 12000 "$accepted" --route /webview \
  --route-extra "{\"url\":\"http://127.0.0.1:$port/agreement.html\",\"title\":\"用户协议\"}"

shoot "Default" theme-default
shoot "Yellow" theme-yellow
shoot "夜间" theme-night
echo "Screenshots in $out_dir"
