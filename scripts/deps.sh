#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, only when some are missing,
# so a machine that has them all pays one dpkg query.
set -euo pipefail
PKGS=(
  cmake g++ ninja-build pkg-config python3 openssl
  libimgui-dev libstb-dev libglfw3-dev libgl-dev libopengl-dev libgl1-mesa-dri libxrandr-dev libx11-dev libxfixes-dev libx11-xcb-dev
  libcurl4-openssl-dev ca-certificates nlohmann-json3-dev libcrypto++-dev
  libzxing-dev libqrcodegencpp-dev libpng-dev libjpeg62-turbo-dev libgif-dev libwebp-dev
  libfontconfig-dev libfreetype-dev fonts-noto-cjk fonts-noto-color-emoji
  libsdbus-c++-dev libsystemd-dev libcanberra-dev sound-theme-freedesktop
  libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth xclip x11-utils xdotool dbus-daemon dbus-bin dunst zbar-tools
)
missing=()
for p in "${PKGS[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "安裝缺少的套件: ${missing[*]}"
  SUDO=""
  if [ "$(id -u)" != 0 ]; then SUDO="sudo"; fi
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
