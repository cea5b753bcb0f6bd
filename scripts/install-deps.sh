#!/usr/bin/env bash
# Installs the Debian 12 packages that building, playing and testing need.
set -euo pipefail

PACKAGES=(
  # build
  cmake ninja-build g++ pkg-config clang-format
  qt6-base-dev libgl-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libgif-dev libmpg123-dev libpulse-dev libdbus-1-dev libfontconfig-dev
  libstb-dev libjpeg-turbo-progs
  # run: Korean fonts, Qt's Korean texts (the message box's 확인)
  fonts-nanum qt6-translations-l10n
  # assets and tests
  lame sox
  python3 imagemagick xvfb xauth xdotool xclip x11-utils pulseaudio pulseaudio-utils
  # the windows under real window managers, Korean typed through real input methods
  openbox xfwm4 mutter dbus-x11 ibus ibus-hangul fcitx5 fcitx5-hangul fcitx5-frontend-qt6
  clang libclang-rt-14-dev
)

# Playing also wants Korean input for the editor: Fcitx 5 (see the README).
if [[ ${1:-} == --play ]]; then
  PACKAGES+=(fcitx5 fcitx5-hangul fcitx5-frontend-qt6)
fi

source "$(dirname "${BASH_SOURCE[0]}")/install-missing.sh"
install_missing "${PACKAGES[@]}"
