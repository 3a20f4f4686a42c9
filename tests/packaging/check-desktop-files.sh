#!/usr/bin/env bash
# The installed menu entry, AppStream metainfo and manual page pass the tools
# desktops and Debian check them with.
#   check-desktop-files.sh BUILD_DIR APP_ID
set -euo pipefail
here=$(dirname "$0")
source "$here/install-to-temp.sh"

install_to_temp "$1"
app_id=$2
desktop_file="$root/share/applications/$app_id.desktop"
desktop-file-validate "$desktop_file"
# Hints are advice; anything stronger fails.
if desktop-file-validate "$desktop_file" | grep -v ': hint: '; then
  exit 1
fi
grep -qx "Icon=$app_id" "$desktop_file"
# KDE Plasma matches the entry to the running program by the whole Exec value.
grep -qx "Exec=/usr/bin/clipwren" "$desktop_file"
grep -qx "X-KDE-DBUS-Restricted-Interfaces=org.kde.KWin.ScreenShot2" "$desktop_file"
[[ -f "$root/share/icons/hicolor/scalable/apps/$app_id.svg" ]]

metainfo="$root/share/metainfo/$app_id.metainfo.xml"
appstreamcli validate --no-net "$metainfo"
# Each screenshot the metainfo shows is a file of the repository, taken from the app.
source_dir=$(cd "$here/../.." && pwd)
screenshots=$(grep -o 'resources/screenshots/[^<]*\.png' "$metainfo")
[[ -n "$screenshots" ]]
for screenshot in $screenshots; do
  if ! file --brief "$source_dir/$screenshot" | grep -q '^PNG image'; then
    echo "the metainfo shows $screenshot, which is not a PNG in the repository" >&2
    exit 1
  fi
done

# The manual page: compressed, and groff has nothing to say about it.
man_page="$root/share/man/man1/clipwren.1.gz"
warnings=$(zcat "$man_page" | LC_ALL=C.UTF-8 groff -man -ww -z 2>&1)
if [[ -n "$warnings" ]]; then
  echo "$warnings" >&2
  exit 1
fi
echo "desktop entry, metainfo and manual page are valid"
