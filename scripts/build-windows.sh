#!/usr/bin/env bash
# Cross-builds the game for Windows with mingw-w64 (Release, static, C++20):
# 64-bit into build-win64/, 32-bit into build-win32/, and packs each
# application folder into build-win64/Skyjump-windows-x64.zip and
# build-win32/Skyjump-windows-x86.zip, each with a Korean note on how to
# start the game (읽어보세요.txt), and makes the installers
# build-win64/Skyjump-setup-x64.exe and build-win32/Skyjump-setup-x86.exe
# (NSIS, packaging/windows/skyjump.nsi).
# Usage: scripts/build-windows.sh [--with-wine] [win64] [win32]
#   win64, win32   the trees to build (default: both)
#   --with-wine    also install Wine, which runs the 64-bit tests
# The 32-bit tree is built without its tests: this machine cannot run 32-bit
# programs, so they would only be compiled.
set -euo pipefail
cd "$(dirname "$0")/.."

with_wine=0
trees=()
for arg in "$@"; do
  case $arg in
    --with-wine) with_wine=1 ;;
    win64 | win32) trees+=("$arg") ;;
    *) echo "build-windows: unknown argument $arg" >&2; exit 2 ;;
  esac
done
((${#trees[@]})) || trees=(win64 win32)

PACKAGES=(cmake ninja-build g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix googletest
  libstb-dev libjpeg-turbo-progs python3 nsis)
# The 64-bit Wine only: no i386 architecture, no wine32. locales: the Korean
# locale's sources, which the tests build a locale from.
# GStreamer's base and good plugins: Wine's MCI decodes the MP3 tune with them.
# fonts-wine: Wine's own system fonts (Tahoma, Marlett and the like), which every
# Windows has and which the tests run with instead of the host's fonts.
((with_wine)) && PACKAGES+=(wine wine64 locales gstreamer1.0-plugins-base
  gstreamer1.0-plugins-good fonts-wine)

source "$(dirname "${BASH_SOURCE[0]}")/install-missing.sh"
install_missing "${PACKAGES[@]}"

launcher=()
if command -v ccache >/dev/null 2>&1; then
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi

README=읽어보세요.txt

# build_tree DIR TOOLCHAIN ZIP [CMAKE ARGS...]
build_tree() {
  local dir=$1 toolchain=$2 zip=$3
  shift 3
  local start=$SECONDS
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/$toolchain.cmake" "${launcher[@]}" "$@" >/dev/null
  cmake --build "$dir" -j"$(nproc)"
  echo "$dir built in $((SECONDS - start)) s"

  if [[ ! -f $dir/app/skyjump.exe ]]; then
    echo "$dir: no skyjump.exe yet (the toolkit has no Windows windows), so no $zip"
    return
  fi
  # The zip holds one folder, Skyjump, with the program and what it reads.
  # Beside the folder, a Korean note on how to start it, as Notepad reads it:
  # UTF-8 with a byte order mark, CR LF line ends.
  local stage
  stage=$(mktemp -d)
  mkdir "$stage/Skyjump"
  cp -r "$dir"/app/. "$stage/Skyjump/"
  { printf '\357\273\277'; sed 's/$/\r/' packaging/windows/readme.ko.txt; } >"$stage/$README"
  local out=$PWD/$dir/$zip
  rm -f "$out"
  # Python's zipfile marks a Korean name as UTF-8 (Info-ZIP's zip does not),
  # so Explorer shows it right whatever the system's code page.
  python3 - "$stage" "$out" <<'PACK'
import os, sys, zipfile
stage, out = sys.argv[1:]
with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as z:
    for root, dirs, files in os.walk(stage):
        dirs.sort()
        for name in sorted(dirs) + sorted(files):
            path = os.path.join(root, name)
            z.write(path, os.path.relpath(path, stage))
PACK
  rm -rf "$stage"
  echo "packed $dir/$zip"
  cmake --build "$dir" --target skyjump_installer
  echo "made the installer $(cd "$dir" && ls Skyjump-setup-*.exe)"
}

for tree in "${trees[@]}"; do
  case $tree in
    win64) build_tree build-win64 x86_64-w64-mingw32 Skyjump-windows-x64.zip ;;
    win32) build_tree build-win32 i686-w64-mingw32 Skyjump-windows-x86.zip -DBUILD_TESTING=OFF ;;
  esac
done
