#!/usr/bin/env bash
# Installs the Debian 12 packages the build, the tests and the application need.
# Idempotent: installs nothing and prints nothing when everything is present.
set -euo pipefail

packages=(
  g++ cmake ninja-build ccache pkg-config git clang-format
  qt6-base-dev qt6-base-dev-tools qt6-tools-dev-tools libqt6opengl6-dev libgl-dev
  qt6-websockets-dev qt6-svg-dev qt6-pdf-dev qt6-multimedia-dev qt6-webengine-dev libqrencode-dev libzxing-dev libqt6sql6-sqlite libsqlite3-dev qt6-xdgdesktopportal-platformtheme
  libgstreamer1.0-dev libgstreamer-plugins-base1.0-dev libgstreamer-plugins-bad1.0-dev
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-plugins-bad gstreamer1.0-nice
  gstreamer1.0-pulseaudio gstreamer1.0-pipewire gstreamer1.0-libav
  qcoro-qt6-dev libgcrypt20-dev
  libicu-dev libcmark-gfm-dev libcmark-gfm-extensions-dev libgumbo-dev
  libtesseract-dev tesseract-ocr-eng
  libgtest-dev libgmock-dev libbenchmark-dev
  clang-16 libclang-rt-16-dev llvm-16 clang-tidy-16 clang-tools-16 lld lld-16
  xvfb xauth x11-apps x11-xkb-utils imagemagick curl libsecret-tools openssl
  dbus dbus-x11 gnome-keyring libsecret-1-0 desktop-file-utils
  fonts-dejavu-core fonts-noto-color-emoji
  libx11-dev libxi-dev libxtst-dev libatspi2.0-dev at-spi2-core
  libxcb1-dev libsodium-dev rapidjson-dev
  qt6-wayland appstream weston gir1.2-gtk-3.0
  libebook1.2-dev libebook-contacts1.2-dev evolution-data-server
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
echo "Installing: ${missing[*]}"
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
