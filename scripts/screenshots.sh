#!/usr/bin/env bash
# Screenshots of the app window in the "Default", "Yellow" and "夜间" themes,
# taken under a virtual X server with fresh preferences each time.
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

shoot() {
  local theme=$1 file=$2
  local data="$work/$file"
  mkdir -p "$data/Ambervale/Pellbrook"
  # The preferences store keeps type-tagged values ("s:" for text).
  printf '[General]\ntheme_mode=s:%s\nprivacy_agreement_accepted=b:true\n' "$theme" \
    >"$data/Ambervale/Pellbrook/preferences.ini"
  # The software scene graph: the same pixels on every run.
  LOCALAPPDATA="$data" XDG_RUNTIME_DIR="$work/xdg" QT_QPA_PLATFORM=xcb QT_QUICK_BACKEND=software \
    xvfb-run -a -s "-screen 0 1280x900x24" \
    "$app" --screenshot "$out_dir/$file.png" --screenshot-delay 1500
}

shoot "Default" theme-default
shoot "Yellow" theme-yellow
shoot "夜间" theme-night
echo "Screenshots in $out_dir"
