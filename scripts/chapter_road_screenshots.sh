#!/usr/bin/env bash
# Screenshots of the chapter road against the dev server under a virtual X
# server: the flat chapter list, the chapter tree and a chapter's attempt page
# with one finished and one unfinished attempt. The attempts and answers are
# sent through the app's own API client to a dev server started on 127.0.0.1
# with a scratch data folder, so every number shown is the dev server's.
#
#   ./scripts/chapter_road_screenshots.sh [OUT_DIR]   (default: docs/screenshots/chapter_road)
#
# Builds the screenshot program when it is missing; PELLBROOK_BUILD_DIR picks
# another build folder.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${PELLBROOK_BUILD_DIR:-$root/build}
out_dir=${1:-$root/docs/screenshots/chapter_road}
tool="$build_dir/tests/chapter_road_shots"
if [[ ! -x "$tool" ]]; then
  cmake --build "$build_dir" --target chapter_road_shots -j "${PELLBROOK_JOBS:-3}"
fi
mkdir -p "$out_dir"
out_dir=$(cd "$out_dir" && pwd)

work=$(mktemp -d /tmp/pellbrook-chapter-shots.XXXXXX)
trap 'rm -rf "$work"' EXIT
mkdir -m 700 "$work/xdg"
# The software scene graph: the same pixels on every run; no page transitions.
LOCALAPPDATA="$work" XDG_RUNTIME_DIR="$work/xdg" QT_QPA_PLATFORM=xcb QT_QUICK_BACKEND=software \
  PELLBROOK_REDUCED_MOTION=1 \
  xvfb-run -a -s "-screen 0 1280x800x24" "$tool" "$out_dir"
echo "Screenshots in $out_dir"
