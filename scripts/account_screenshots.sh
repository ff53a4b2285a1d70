#!/usr/bin/env bash
# Screenshots of the sign-in, register and reset pages under a virtual X
# server, against a dev server started on a free 127.0.0.1 port with its own
# data folder, each from a fresh app data folder.
#
#   ./scripts/account_screenshots.sh [OUT_DIR]   (default: build/screenshots/account)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${PELLBROOK_BUILD_DIR:-$root/build}
out_dir=${1:-$build_dir/screenshots/account}
app="$build_dir/bin/pellbrook"
dev_server="$build_dir/bin/pellbrook_dev_server"
if [[ ! -x "$app" || ! -x "$dev_server" ]]; then
  PELLBROOK_BUILD_DIR="$build_dir" "$root/scripts/build.sh"
fi
mkdir -p "$out_dir"
out_dir=$(cd "$out_dir" && pwd)

work=$(mktemp -d /tmp/pellbrook-account-shots.XXXXXX)
mkdir -m 700 "$work/xdg"
source "$root/scripts/lib/dev_server.sh"
start_dev_server "$dev_server" "$work/server" "$work/server.log"
port=$dev_server_port
trap 'kill $dev_server_pid 2>/dev/null; rm -rf "$work"' EXIT

# run FILE ROUTE [PREFERENCES_LINES]: one shot of ROUTE from a fresh data folder.
run() {
  local file=$1 route=$2 prefs=${3:-}
  local data="$work/$file"
  mkdir -p "$data/Ambervale/Pellbrook"
  printf '[General]\nprivacy_agreement_accepted=b:true\n%b' "$prefs" >"$data/Ambervale/Pellbrook/preferences.ini"
  LOCALAPPDATA="$data" XDG_RUNTIME_DIR="$work/xdg" QT_QPA_PLATFORM=xcb QT_QUICK_BACKEND=software \
    PELLBROOK_REDUCED_MOTION=1 QTWEBENGINE_CHROMIUM_FLAGS="--disable-gpu" \
    PELLBROOK_API_BASE_URL="http://127.0.0.1:$port/qlv4" \
    xvfb-run -a -s "-screen 0 1280x800x24" \
    "$app" --route "$route" --screenshot "$out_dir/$file.png" --screenshot-delay 2500
}

run login /login
run login-remembered /login 'saved_mobile=s:13800138000\n'
run register /register
run forgot-password /forgot-password
echo "Screenshots in $out_dir"
