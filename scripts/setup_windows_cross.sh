#!/usr/bin/env bash
# Installs the mingw-w64 cross compiler and wine, which build the Windows
# updater and run its Windows tests. Safe to run again: only missing packages
# are installed.
set -euo pipefail

packages=(
  g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 mingw-w64-x86-64-dev
  wine wine64
)

source "$(dirname "$0")/lib/install_packages.sh"
install_packages setup_windows_cross "${packages[@]}"
