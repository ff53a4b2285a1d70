#!/usr/bin/env bash
# Builds the Debian package of the app (CPack, packaging/CMakeLists.txt) from
# the build folder and prints its path as the last line:
#   sudo apt install "$(./scripts/package.sh | tail -n1)"
# Sets up the machine and builds only what the package holds first.
# PELLBROOK_PACKAGE_DIR: where the .deb goes (default: build/packages).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${PELLBROOK_BUILD_DIR:-$root/build}
out_dir=${PELLBROOK_PACKAGE_DIR:-$build_dir/packages}
"$root/scripts/setup.sh" >&2
"$root/scripts/build.sh" pellbrook pellbrook_install_data >&2
mkdir -p "$out_dir"
rm -f "$out_dir"/pellbrook_*.deb
cpack --config "$build_dir/CPackConfig.cmake" -B "$out_dir" >&2
rm -rf "$out_dir/_CPack_Packages"
deb=$(ls "$out_dir"/pellbrook_*.deb)
cd "$out_dir" && echo "$(pwd)/$(basename "$deb")"
