#!/usr/bin/env bash
# Installs the Debian 12 packages the build, the app and the tests need.
# Idempotent: does nothing (and needs no network) when everything is there.
set -euo pipefail

packages=(
  # toolchain
  cmake ninja-build g++ pkg-config git ccache
  # Qt 6 and its QML modules
  qt6-base-dev qt6-declarative-dev qt6-5compat-dev libqt6sql6-sqlite libqt6opengl6-dev
  qml6-module-qtquick qml6-module-qtquick-controls qml6-module-qtquick-layouts
  qml6-module-qtquick-window qml6-module-qtquick-templates qml6-module-qtqml-workerscript
  qml6-module-qtquick-shapes qml6-module-qt5compat-graphicaleffects qml6-module-qttest
  qml6-module-qtqml-models
  # image formats beyond PNG and JPEG (WebP) for pictures picked for the profile
  qt6-image-formats-plugins
  # the picture picker's folder listing, where the desktop offers no file chooser of its own
  qml6-module-qt-labs-folderlistmodel
  # libraries
  qcoro-qt6-dev libmpv-dev libsqlite3-dev libcpp-httplib-dev libsodium-dev libssl-dev
  nlohmann-json3-dev zlib1g-dev
  # tags and embedded pictures of the music on this computer
  libtag1-dev
  qtkeychain-qt6-dev
  # fonts and icons
  fonts-inter fonts-material-design-icons-iconfont fonts-noto-color-emoji
  # headless display for running and testing the UI
  xvfb xauth libgl1-mesa-dri
  # a private session bus for the media session's test
  dbus-daemon dbus-session-bus-common
  # the installed tree's checks and the Debian package (dpkg-shlibdeps needs file)
  desktop-file-utils appstream dpkg-dev file lintian
  # the accessibility bus and a reader of it for the accessibility test
  at-spi2-core python3-pyatspi gir1.2-atspi-2.0
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
