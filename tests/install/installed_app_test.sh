#!/usr/bin/env bash
# Installs the build into a temporary prefix, starts the installed app
# offscreen against a dev server until its home tab is up, and checks that it
# prepared the question bank from the installed seed, not from the build tree.
#   installed_app_test.sh BUILD_DIR DEV_SERVER
set -euo pipefail
build_dir=$1
dev_server=$2
app_id=tech.ambervale.pellbrook

work=$(mktemp -d /tmp/pellbrook-installed.XXXXXX)
app_pid=
server_pid=
cleanup() {
  for pid in $app_pid $server_pid; do
    if kill -0 "$pid" 2>/dev/null; then kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; fi
  done
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

prefix=$work/prefix
cmake --install "$build_dir" --prefix "$prefix" >"$work/install.log" || { cat "$work/install.log"; fail "cmake --install"; }

# The standard layout, and nothing for development.
for f in bin/pellbrook share/pellbrook/pellbrook.db share/applications/$app_id.desktop \
         share/metainfo/$app_id.metainfo.xml share/icons/hicolor/scalable/apps/$app_id.svg \
         share/icons/hicolor/48x48/apps/$app_id.png share/icons/hicolor/256x256/apps/$app_id.png \
         share/doc/pellbrook/copyright share/doc/pellbrook/changelog.gz share/doc/pellbrook/licenses/qt.txt; do
  [[ -f $prefix/$f ]] || fail "the installed tree has no $f"
done
[[ ! -e $prefix/bin/pellbrook_dev_server ]] || fail "the dev server is installed without PELLBROOK_INSTALL_DEV_SERVER"

# Mark the installed seed: a question bank holding the mark can only have come from it.
mark=installed-$$-$RANDOM
sqlite3 "$prefix/share/pellbrook/pellbrook.db" \
  "CREATE TABLE install_probe(mark TEXT); INSERT INTO install_probe VALUES('$mark');"

port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1]); s.close()')
"$dev_server" --port "$port" --data "$work/server" >"$work/server.log" 2>&1 &
server_pid=$!
for _ in $(seq 1 100); do
  if (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then break; fi
  kill -0 "$server_pid" 2>/dev/null || { cat "$work/server.log"; fail "the dev server did not start"; }
  sleep 0.1
done

# A user who accepted the privacy agreement before: the app goes straight to its home tab.
data=$work/user
mkdir -p "$data/Ambervale/Pellbrook" "$work/xdg"
chmod 700 "$work/xdg"
printf '[General]\nprivacy_agreement_accepted=b:true\n' >"$data/Ambervale/Pellbrook/preferences.ini"
(cd "$work" && exec env LOCALAPPDATA="$data" XDG_RUNTIME_DIR="$work/xdg" QT_QPA_PLATFORM=offscreen \
  PELLBROOK_API_BASE_URL="http://127.0.0.1:$port/qlv4" "$prefix/bin/pellbrook" --report-startup) \
  >"$work/app.log" 2>&1 &
app_pid=$!
for _ in $(seq 1 1200); do
  if grep -q '^pellbrook-startup start-page' "$work/app.log"; then break; fi
  kill -0 "$app_pid" 2>/dev/null || { cat "$work/app.log"; fail "the installed app exited before its home tab"; }
  sleep 0.1
done
grep -q '^pellbrook-startup start-page' "$work/app.log" || { cat "$work/app.log"; fail "no home tab within 120 s"; }
kill "$app_pid"
wait "$app_pid" 2>/dev/null || true

bank=$data/Ambervale/Pellbrook/question.db
[[ -f $bank ]] || { cat "$work/app.log"; fail "no question bank was prepared"; }
got=$(sqlite3 "$bank" "SELECT mark FROM install_probe" 2>&1) || true
[[ $got == "$mark" ]] || { cat "$work/app.log"; fail "the question bank was not prepared from the installed seed ($got)"; }
echo "the installed app reached its home tab with the bank from $prefix/share/pellbrook"
