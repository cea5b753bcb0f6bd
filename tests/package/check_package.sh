#!/usr/bin/env bash
# Checks the Debian package end to end, as root: builds it (scripts/package.sh),
# runs lintian, installs it with apt-get, checks that the desktop's databases
# took its file type and desktop entry (and that GIO, as a file manager asks it,
# opens a .wpx file with the game) and that man finds its page, plays a short
# round with the installed game as an ordinary user and as root, whose edits
# too go to their own stage file (package_round.py), purges it, and checks that
# no file of it is left.
# SKYJUMP_DEB=FILE checks that package instead of building one.
set -euo pipefail
cd "$(dirname "$0")/../.."
ROOT=$(pwd)

if [[ $(id -u) -ne 0 ]]; then
  echo "check_package: run as root (it installs and removes the package)" >&2
  exit 1
fi

if [[ -n ${SKYJUMP_DEB:-} ]]; then
  deb=$(realpath "$SKYJUMP_DEB")
else
  bash scripts/package.sh
  deb=$(realpath build/skyjump_*.deb)
fi
echo "checking $deb"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL - $*"; failures=$((failures + 1)); }
ok() { echo "ok   - $*"; }

# Errors fail; warnings are listed.
lintian --fail-on error "$deb" || fail "lintian reports errors"

# A leftover installation would hide what this one does.
if dpkg-query -W -f='${Status}' skyjump 2>/dev/null | grep -q installed; then
  DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq skyjump >/dev/null
fi

# Which of the package's paths exist before it is installed: shared folders such as
# /usr/share/applications stay after the purge, everything else must go.
dpkg-deb --fsys-tarfile "$deb" | tar -t | sed -e 's|^\./|/|' -e 's|/$||' | grep -v '^$' |
  grep -vx / | sort >"$work/paths"
while read -r path; do
  if [[ -e $path || -L $path ]]; then echo "$path"; fi
done <"$work/paths" >"$work/before"

DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$deb" >"$work/install.log" 2>&1 ||
  { cat "$work/install.log"; fail "apt-get install"; exit 1; }
ok "apt-get install $(basename "$deb")"
dpkg -L skyjump | grep -vx '/.' | sort >"$work/listed"

# The triggers of shared-mime-info, desktop-file-utils and the icon theme ran by themselves.
if grep -q 'application/x-skyjump-stages:\*\.wpx' /usr/share/mime/globs2 2>/dev/null; then
  ok "the MIME database knows *.wpx"
else
  fail "the MIME database has no application/x-skyjump-stages for *.wpx"
fi
if grep -q '^application/x-skyjump-stages=.*skyjump.desktop' /usr/share/applications/mimeinfo.cache 2>/dev/null; then
  ok "the desktop database opens stage files with skyjump.desktop"
else
  fail "mimeinfo.cache does not name skyjump.desktop for stage files"
fi
# What a file manager asks GIO on a double click: the file's type, then that type's
# application. A fresh home, so no one's own choices stand in the way.
mkdir -p "$work/home"
cp assets/stages/FF.wpx "$work/home/봄 수업.wpx"
gio_as_user() { env -i HOME="$work/home" PATH=/usr/bin:/bin gio "$@" 2>&1 || true; }
info=$(gio_as_user info -a standard::content-type "$work/home/봄 수업.wpx")
[[ $info == *"standard::content-type: application/x-skyjump-stages"* ]] &&
  ok "GIO takes a .wpx file for a stage file" || fail "GIO on a .wpx file: $info"
mime=$(gio_as_user mime application/x-skyjump-stages)
[[ $(head -n 1 <<<"$mime") == "Default application"*": skyjump.desktop" ]] &&
  ok "GIO opens stage files with skyjump.desktop" || fail "GIO's application for stage files: $mime"
# Spreadsheets open as lessons through "Open with".
csv=$(gio_as_user mime text/csv)
[[ $csv == *"Registered applications:"*"skyjump.desktop"* ]] &&
  ok "GIO offers skyjump.desktop for CSV files" || fail "GIO's applications for CSV files: $csv"
man -w skyjump >/dev/null 2>&1 && ok "man 6 skyjump finds the manual page" ||
  fail "no manual page for skyjump"
if [[ $(readlink -f /usr/bin/skyjump) == /usr/lib/skyjump/skyjump ]]; then
  ok "/usr/bin/skyjump is the program in /usr/lib/skyjump"
else
  fail "/usr/bin/skyjump resolves to $(readlink -f /usr/bin/skyjump)"
fi
desktop-file-validate /usr/share/applications/skyjump.desktop && ok "desktop entry valid" ||
  fail "desktop-file-validate"
appstreamcli validate --no-net /usr/share/metainfo/*.Skyjump.metainfo.xml >/dev/null &&
  ok "metainfo valid" || fail "appstreamcli validate"

python3 tests/package/package_round.py --pictures "$ROOT/assets/pictures" \
  --artifacts "$ROOT/build/package-artifacts" || fail "the round with the installed game"

DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq skyjump >"$work/purge.log" 2>&1 ||
  { cat "$work/purge.log"; fail "apt-get purge"; }
left=()
while read -r path; do
  if grep -qxF "$path" "$work/before"; then continue; fi
  if [[ -e $path || -L $path ]]; then left+=("$path"); fi
done < <(sort -u "$work/listed" "$work/paths")
if ((${#left[@]})); then
  fail "left after the purge: ${left[*]}"
else
  ok "nothing of the package is left after the purge"
fi
if grep -q 'x-skyjump-stages' /usr/share/mime/globs2 2>/dev/null; then
  fail "the MIME database still knows the stage files after the purge"
fi

if ((failures)); then
  echo "check_package: $failures failed"
  exit 1
fi
echo "check_package: all passed"
