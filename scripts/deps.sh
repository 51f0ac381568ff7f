#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, only when some are missing,
# so a machine that has them all pays one dpkg query.
set -euo pipefail
PKGS=(
  cmake g++ ninja-build pkg-config python3 openssl
  libimgui-dev libstb-dev libglfw3-dev libgl-dev libopengl-dev libgl1-mesa-dri libxrandr-dev libx11-dev libxfixes-dev libx11-xcb-dev
  libcurl4-openssl-dev ca-certificates nlohmann-json3-dev libcrypto++-dev
  libzxing-dev libqrcodegencpp-dev libpng-dev libjpeg62-turbo-dev libgif-dev libwebp-dev
  libfontconfig-dev libfreetype-dev fonts-noto-cjk fonts-noto-color-emoji fonts-dejavu-core fonts-noto-mono
  libsdbus-c++-dev libsystemd-dev libcanberra-dev sound-theme-freedesktop
  libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth xclip x11-utils xdotool dbus-daemon dbus-bin dunst zbar-tools
  locales libc-l10n
)
SUDO=""
if [ "$(id -u)" != 0 ]; then SUDO="sudo"; fi
missing=()
for p in "${PKGS[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "安裝缺少的套件: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
# The tests compare the records written under a Chinese locale with those under C, and read the
# system's error texts in Chinese (libc's own translations are in libc-l10n).
if ! locale -a 2>/dev/null | grep -qix 'zh_TW.utf8'; then
  echo "產生 zh_TW.UTF-8 語系"
  $SUDO localedef -i zh_TW -f UTF-8 zh_TW.UTF-8
fi
