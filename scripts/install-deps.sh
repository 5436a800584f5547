#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need,
# skipping those already present. Uses sudo when not root.
set -euo pipefail

packages=(
  build-essential cmake pkg-config clang-format clang-tidy clang libclang-rt-14-dev
  qt6-base-dev libsdl2-dev libsndfile1-dev libsoxr-dev libpipewire-0.3-dev libpulse-dev
  qt6-base-private-dev qt6-wayland libwayland-dev libwayland-bin wayland-protocols
  libspeechd-dev libespeak-ng-dev libxtst-dev libx11-dev libxi-dev libxcb1-dev libgl-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libebur128-dev libeigen3-dev libsqlite3-dev libaubio-dev
  xvfb openbox xdotool xclip x11-utils x11-xserver-utils
  sway xwayland wtype wl-clipboard libwayland-dev libwayland-bin util-linux
  pulseaudio pulseaudio-utils sox ffmpeg
  pipewire pipewire-bin pipewire-pulse wireplumber dbus
  speech-dispatcher speech-dispatcher-espeak-ng espeak-ng
  python3 procps psmisc locales sqlite3
  dbus-daemon pcmanfm thunar caja xfce4-clipman
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'ok installed' || missing+=("$p")
done
sudo=()
((EUID == 0)) || sudo=(sudo)
if ((${#missing[@]})); then
  export DEBIAN_FRONTEND=noninteractive
  "${sudo[@]}" apt-get update -qq
  "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The tests also read numbers with a decimal comma.
if ! locale -a 2>/dev/null | grep -qix 'de_DE.utf8'; then
  "${sudo[@]}" localedef -i de_DE -f UTF-8 de_DE.UTF-8
fi
