#!/usr/bin/env bash
# Installs every Debian package that the build, the tests and the app need.
# Safe to run again: only missing packages are installed.
set -euo pipefail

packages=(
  g++ cmake ninja-build pkg-config ccache git
  libgtest-dev libgmock-dev libbenchmark-dev nlohmann-json3-dev
  qt6-base-dev qt6-base-dev-tools qt6-declarative-dev qt6-declarative-dev-tools
  qt6-webengine-dev qt6-webengine-dev-tools qt6-webchannel-dev qt6-pdf-dev qt6-svg-dev
  qt6-httpserver-dev qt6-websockets-dev qcoro-qt6-dev qtkeychain-qt6-dev
  libsqlite3-dev libssl-dev sqlite3 openssl
  qml6-module-qtqml qml6-module-qtqml-models qml6-module-qtqml-workerscript
  qml6-module-qtquick qml6-module-qtquick-window qml6-module-qtquick-controls
  qml6-module-qtquick-templates qml6-module-qtquick-layouts qml6-module-qtquick-dialogs
  qml6-module-qtquick-shapes qml6-module-qtquick-pdf qml6-module-qtwebengine
  qml6-module-qtwebchannel qml6-module-qtcore qml6-module-qttest
  qml6-module-qt5compat-graphicaleffects qml6-module-qt-labs-platform qml6-module-qt-labs-folderlistmodel
  # lld 16 also packs the Release executable's relocations (cmake/StartupCodeOrder.cmake).
  xvfb xauth xdotool fonts-wqy-microhei fonts-material-design-icons-iconfont dbus python3 lld lld-16
  # The Debian package and the checks of it and of its desktop entry and AppStream data.
  dpkg-dev file gzip lintian desktop-file-utils appstream
)

source "$(dirname "$0")/lib/install_packages.sh"
install_packages setup "${packages[@]}"
