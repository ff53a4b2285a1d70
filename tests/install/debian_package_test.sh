#!/usr/bin/env bash
# Builds the Debian package from the build folder and checks it: its fields,
# its file list, lintian (no error), the desktop entry (desktop-file-validate)
# and the AppStream data (appstreamcli, offline).
#   debian_package_test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build_dir=$1
source_dir=$2
app_id=tech.ambervale.pellbrook

work=$(mktemp -d /tmp/pellbrook-deb.XXXXXX)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cpack --config "$build_dir/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; fail "cpack"; }
debs=("$work"/out/*.deb)
[[ ${#debs[@]} -eq 1 && -f ${debs[0]} ]] || fail "cpack made no single .deb: ${debs[*]}"
deb=${debs[0]}

# Fields: the project's one version; dependencies worked out from the program.
version=$(sed -n 's/^PELLBROOK_APP_VERSION:STRING=//p' "$build_dir/CMakeCache.txt")
[[ $(dpkg-deb -f "$deb" Package) == pellbrook ]] || fail "package name"
[[ $(dpkg-deb -f "$deb" Version) == "$version" ]] || fail "version $(dpkg-deb -f "$deb" Version), not $version"
[[ $(dpkg-deb -f "$deb" Section) == education ]] || fail "section"
[[ -n $(dpkg-deb -f "$deb" Maintainer) ]] || fail "no maintainer"
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libqt6core6 libqt6quick6 libsqlite3-0 libssl3 libc6; do
  [[ $depends == *"$lib"* ]] || fail "Depends lacks $lib (dpkg-shlibdeps): $depends"
done

# The files.
dpkg-deb -c "$deb" | awk '{print $NF}' >"$work/files"
for f in ./usr/bin/pellbrook ./usr/share/pellbrook/pellbrook.db ./usr/share/applications/$app_id.desktop \
         ./usr/share/metainfo/$app_id.metainfo.xml ./usr/share/icons/hicolor/scalable/apps/$app_id.svg \
         ./usr/share/icons/hicolor/16x16/apps/$app_id.png ./usr/share/icons/hicolor/48x48/apps/$app_id.png \
         ./usr/share/icons/hicolor/512x512/apps/$app_id.png ./usr/share/doc/pellbrook/copyright; do
  grep -qxF "$f" "$work/files" || fail "the package has no $f"
done
if grep -q 'pellbrook_dev_server\|pellbrook_updater' "$work/files"; then fail "the package holds a development tool"; fi

lintian --fail-on error "$deb" >"$work/lintian.log" 2>&1 ||
  { cat "$work/lintian.log"; fail "lintian reports errors"; }
cat "$work/lintian.log"

dpkg-deb -x "$deb" "$work/root"
desktop-file-validate "$work/root/usr/share/applications/$app_id.desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net --explain "$work/root/usr/share/metainfo/$app_id.metainfo.xml" ||
  fail "appstreamcli validate"

# The desktop entry is the one the app names, and groups its window: its file
# name is the app's desktop file name, StartupWMClass the application name
# (the X11 window class).
run_app=$source_dir/app/app_bootstrap/run_app.cpp
grep -qF "setDesktopFileName(QStringLiteral(\"$app_id\"))" "$run_app" || fail "the app's desktop file name is not $app_id"
wm_class=$(sed -n 's/^StartupWMClass=//p' "$work/root/usr/share/applications/$app_id.desktop")
grep -qF "setApplicationName(QStringLiteral(\"$wm_class\"))" "$run_app" || fail "StartupWMClass=$wm_class is not the window's class"

# The AppStream screenshots are pictures of the screenshot program (docs/screenshots/).
grep -o '<image[^>]*>[^<]*' "$work/root/usr/share/metainfo/$app_id.metainfo.xml" | sed 's/.*\/screenshots\///' |
  while read -r shot; do
    [[ -f $source_dir/docs/screenshots/$shot ]] || fail "the AppStream screenshot $shot is not in docs/screenshots"
  done
echo "package $(basename "$deb") checked"
