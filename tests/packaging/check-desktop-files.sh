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
[[ -f "$root/share/icons/hicolor/scalable/apps/$app_id.svg" ]]

appstreamcli validate --no-net "$root/share/metainfo/$app_id.metainfo.xml"

# The manual page: compressed, and groff has nothing to say about it.
man_page="$root/share/man/man1/clipwren.1.gz"
warnings=$(zcat "$man_page" | LC_ALL=C.UTF-8 groff -man -ww -z 2>&1)
if [[ -n "$warnings" ]]; then
  echo "$warnings" >&2
  exit 1
fi
echo "desktop entry, metainfo and manual page are valid"
