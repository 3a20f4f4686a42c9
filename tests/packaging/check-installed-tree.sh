#!/usr/bin/env bash
# `cmake --install` puts exactly the expected files, with the expected modes,
# under the prefix; tests/packaging/installed-tree.txt is the list.
#   check-installed-tree.sh BUILD_DIR EXPECTED_LIST
set -euo pipefail
here=$(dirname "$0")
source "$here/install-to-temp.sh"

install_to_temp "$1"
if ! diff -u "$2" <(list_tree "$root"); then
  echo "The installed tree differs from $2 (- expected, + installed)." >&2
  exit 1
fi
# The PNG icons are really the sizes their folders promise.
for png in "$root"/share/icons/hicolor/*x*/apps/*.png; do
  folder=$(basename "$(dirname "$(dirname "$png")")")
  size=$(file -b "$png" | grep -o '[0-9]* x [0-9]*' | tr -d ' ')
  [[ "$size" == "$folder" ]] || { echo "$png is $size, not $folder" >&2; exit 1; }
done
echo "installed tree as expected"
