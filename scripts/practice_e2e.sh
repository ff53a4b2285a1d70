#!/usr/bin/env bash
# Opens a chapter practice set of the seed bank in the app against the dev
# server (127.0.0.1) under a virtual X server, saves a screenshot of the screen
# and prints the practice records the dev server then holds.
#
#   ./scripts/practice_e2e.sh [OUT_DIR]   (default: build/practice_e2e)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${PELLBROOK_BUILD_DIR:-$root/build}
out_dir=${1:-$build_dir/practice_e2e}
mkdir -p "$out_dir"
out_dir=$(cd "$out_dir" && pwd)

work=$(mktemp -d /tmp/pellbrook-e2e.XXXXXX)
source "$root/scripts/lib/dev_server.sh"
start_dev_server "$build_dir/bin/pellbrook_dev_server" "$work/dev" "$work/dev.log"
port=$dev_server_port
trap 'kill $dev_server_pid 2>/dev/null; wait $dev_server_pid 2>/dev/null; rm -rf "$work"' EXIT

mkdir -p "$work/app/Ambervale/Pellbrook" && mkdir -m 700 "$work/xdg"
printf '[General]\nprivacy_agreement_accepted=b:true\n' >"$work/app/Ambervale/Pellbrook/preferences.ini"
LOCALAPPDATA="$work/app" XDG_RUNTIME_DIR="$work/xdg" QT_QPA_PLATFORM=xcb QT_QUICK_BACKEND=software \
  PELLBROOK_REDUCED_MOTION=1 PELLBROOK_API_BASE_URL="http://127.0.0.1:$port/qlv4" \
  xvfb-run -a -s "-screen 0 1280x900x24" "$build_dir/bin/pellbrook" \
  --route "/question_bank/subject/sub-rs/chapter/rs-c1-1/practice?name=%E6%95%B0%E6%8D%AE%E8%A1%A8%E7%A4%BA" \
  --screenshot "$out_dir/chapter_practice.png" --screenshot-delay 9000 >"$out_dir/app.log" 2>&1 || true
echo "screenshot: $out_dir/chapter_practice.png"
echo "practice requests the dev server saw:"
grep -E "/v1/(exams|answers|favorites)" "$work/dev.log" || echo "  (none)"
