#!/usr/bin/env bash
# Every screenshot of docs/screenshots in one run, under a virtual X server
# with the software scene graph and page transitions off, so that each run
# gives the same pictures:
#   pages/           every page as the running app shows it, against a dev
#                    server on 127.0.0.1, in the "Default" and "夜间" themes at
#                    1920 x 1080 and the main pages at 900 x 600 (app_tour_shots);
#   startup-*, webview-page-*: a first start from an empty data folder (the
#                    privacy dialog, the progress card while the bank is
#                    prepared, the home tab) and a page served here, in both themes;
#   account/, practice_screen/, practice_widgets/, question_update/,
#   update_dialog/:  single pages and widgets in their states, over scripted servers;
#   essay_road/:     case-analysis answering against a dev server, by mouse and keyboard.
#   comments/:       a question's comments against a dev server: post, reply, like, delete, sign-in prompt.
#   mock_exam/:      the hosted mock-exam page over a TLS test server: connecting, error, the "返回 App" dialog.
#   study_journey/:  the study-journey course on the file server's host: loading, loaded, login prompt, error.
#
#   ./scripts/screenshots.sh [OUT_DIR]      (default: docs/screenshots)
#
# Builds what it needs first; PELLBROOK_BUILD_DIR picks another build folder.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${PELLBROOK_BUILD_DIR:-$root/build}
out_dir=${1:-$root/docs/screenshots}
tools=(app_tour_shots account_pages_shots practice_screen_shots practice_widget_shots question_update_shots
  update_dialog_shots essay_road_shots comment_section_shots hosted_exam_web_view_shots hosted_exam_launcher_shots
  study_journey_shots)
missing=()
[[ -x "$build_dir/bin/pellbrook" ]] || missing+=(pellbrook)
for tool in "${tools[@]}"; do [[ -x "$build_dir/tests/$tool" ]] || missing+=("$tool"); done
if ((${#missing[@]})); then
  PELLBROOK_JOBS=${PELLBROOK_JOBS:-2} "$root/scripts/build.sh" "${missing[@]}"
fi
mkdir -p "$out_dir"
out_dir=$(cd "$out_dir" && pwd)

work=$(mktemp -d /tmp/pellbrook-shots.XXXXXX)
trap 'rm -rf "$work"' EXIT
mkdir -m 700 "$work/xdg"
# The same environment for every program: no GPU, no animations, a private runtime folder;
# the web engine trusts the test servers' throw-away certificate (and only it).
tls_pin=$(cat "$root/tools/api_server_kit/test_tls/spki_pin.txt")
shot_env=(env XDG_RUNTIME_DIR="$work/xdg" QT_QPA_PLATFORM=xcb QT_QUICK_BACKEND=software PELLBROOK_REDUCED_MOTION=1
  QTWEBENGINE_CHROMIUM_FLAGS="--disable-gpu --ignore-certificate-errors-spki-list=$tls_pin")
screen() { echo "-screen 0 $1x24"; }

# The app itself: run FILE DELAY_MS PREFERENCES_LINES [APP_OPTIONS...], from a fresh data folder.
run() {
  local file=$1 delay=$2 prefs=$3
  shift 3
  local data="$work/$file"
  mkdir -p "$data/Ambervale/Pellbrook"
  # The preferences store keeps type-tagged values ("s:" text, "b:" bool).
  if [[ -n "$prefs" ]]; then
    printf '[General]\n%b' "$prefs" >"$data/Ambervale/Pellbrook/preferences.ini"
  fi
  LOCALAPPDATA="$data" "${shot_env[@]}" xvfb-run -a -s "$(screen 1920x1080)" \
    "$build_dir/bin/pellbrook" --screenshot "$out_dir/$file.png" --screenshot-delay "$delay" \
    --window-size 1920x1080 "$@"
}
accepted='privacy_agreement_accepted=b:true\n'

# A page for the web view, served from this machine.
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

for theme in Default 夜间; do
  label=$([[ $theme == Default ]] && echo default || echo night)
  # Before the theme is read the placeholder and the privacy gate show; after
  # acceptance the progress card (held while the bank "prepares"); the home tab.
  run "startup-1-privacy-$label" 1500 "theme_mode=s:$theme\n"
  run "startup-2-progress-$label" 1500 "theme_mode=s:$theme\n$accepted" --hold-data-preparation 60000
  run "startup-3-home-$label" 2500 "theme_mode=s:$theme\n$accepted"
  run "webview-page-$label" 12000 "theme_mode=s:$theme\n$accepted" --route /webview \
    --route-extra "{\"url\":\"http://127.0.0.1:$port/agreement.html\",\"title\":\"用户协议\"}"
done

# One of the screenshot programs: shots TOOL FOLDER SCREEN, from a fresh data folder.
shots() {
  LOCALAPPDATA="$work/$2" "${shot_env[@]}" xvfb-run -a -s "$(screen "$3")" "$build_dir/tests/$1" "$out_dir/$2"
}
# Every page in both themes and two sizes.
shots app_tour_shots pages 1920x1080
# Pages and widgets in their states.
shots account_pages_shots account 1280x900
shots practice_screen_shots practice_screen 1920x1200
shots practice_widget_shots practice_widgets 1280x1200
shots question_update_shots question_update 1280x900
shots update_dialog_shots update_dialog 1280x900
shots essay_road_shots essay_road 1920x1200
shots comment_section_shots comments 1920x1200
shots hosted_exam_web_view_shots mock_exam 1920x1080
shots hosted_exam_launcher_shots mock_exam_launcher 1920x1080
shots study_journey_shots study_journey 1920x1080
echo "Screenshots in $out_dir"
