#!/usr/bin/env bash
# Builds the Debian package build/skyjump_<version>_<arch>.deb: installs what
# building and packaging need, makes a Release build of the program alone in
# build-package/ and packages its installation with CPack.
# The package puts the game in /usr/lib/skyjump and the command skyjump in
# /usr/bin; each user's stage file is then ~/.local/share/skyjump/FF.wpx.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${PACKAGE_BUILD_DIR:-build-package}
OUT_DIR=build

bash scripts/install-deps.sh
# dpkg-shlibdeps (dpkg-dev) finds the library dependencies; ImageMagick takes
# the 32 pixel icon out of icon.ico; the checkers look at the result, and GIO
# (libglib2.0-bin) and man-db at the installed package.
PACKAGING=(dpkg-dev file imagemagick desktop-file-utils appstream lintian libglib2.0-bin man-db)
source "$(dirname "${BASH_SOURCE[0]}")/install-missing.sh"
install_missing "${PACKAGING[@]}"

cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
  -DBUILD_TESTING=OFF -DSKYJUMP_BENCH=OFF "$@"
cmake --build "$BUILD_DIR" -j"$(nproc)"

# The files the package installs must be valid for the desktop's tools.
desktop-file-validate packaging/skyjump.desktop
appstreamcli validate --no-net packaging/skyjump.metainfo.xml

rm -f "$BUILD_DIR"/skyjump_*.deb
(cd "$BUILD_DIR" && cpack -G DEB)
mkdir -p "$OUT_DIR"
deb=$(ls "$BUILD_DIR"/skyjump_*.deb)
rm -f "$OUT_DIR"/skyjump_*.deb
cp "$deb" "$OUT_DIR"/
echo "package: $OUT_DIR/$(basename "$deb")"
