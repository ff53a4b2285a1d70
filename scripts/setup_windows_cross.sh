#!/usr/bin/env bash
# Installs the mingw-w64 cross compiler and wine, which build the Windows
# updater and run its Windows tests. Safe to run again: only missing packages
# are installed.
set -euo pipefail

packages=(
  g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 mingw-w64-x86-64-dev
  wine wine64
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if ((${#missing[@]})); then
  echo "setup_windows_cross: installing ${#missing[@]} package(s): ${missing[*]}"
  sudo_cmd=()
  if [[ $(id -u) -ne 0 ]]; then sudo_cmd=(sudo); fi
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get -o DPkg::Lock::Timeout=600 update -qq
  "${sudo_cmd[@]}" apt-get -y -o DPkg::Lock::Timeout=600 install --no-install-recommends "${missing[@]}"
else
  echo "setup_windows_cross: all packages present"
fi
