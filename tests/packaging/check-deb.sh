#!/usr/bin/env bash
# The .deb that `make package` makes: named clipwren_<version>_<arch>.deb, its
# Depends hold the libraries the binaries link and what Clipwren loads or runs
# at run time, it holds the installed tree under /usr, and lintian finds no
# errors in it.
#   check-deb.sh BUILD_DIR EXPECTED_LIST VERSION
set -euo pipefail
build_dir=$1 expected=$2 version=$3

out=$(mktemp -d "${TMPDIR:-/tmp}/clipwren-deb.XXXXXX")
trap 'rm -rf "$out"' EXIT
cpack -G DEB -B "$out" --config "$build_dir/CPackConfig.cmake" >/dev/null
deb="$out/clipwren_${version}_$(dpkg --print-architecture).deb"
[[ -f "$deb" ]] || { echo "no $deb; cpack made: $(ls "$out")" >&2; exit 1; }

# The package that ships a Qt plugin here: where Debian puts it varies.
plugin_owner() {
  dpkg-query -S "*/qt6/plugins/$1" | head -n1 | cut -d: -f1
}
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
names=$(tr ',|' '\n\n' <<<"$depends" | sed 's/(.*)//; s/[[:space:]]//g' | sort -u)
wanted=(
  libqt6widgets6 libslopy7.6 libcanberra0 libdeflate0 libxcb-shm0
  "$(plugin_owner platforms/libqxcb.so)" "$(plugin_owner iconengines/libqsvgicon.so)"
  "$(plugin_owner imageformats/libqtiff.so)"
  xdg-utils file sound-theme-freedesktop adwaita-icon-theme
  libtesseract5 tesseract-ocr-eng
)
for package in "${wanted[@]}"; do
  grep -qx "$package" <<<"$names" || { echo "Depends lacks $package" >&2; exit 1; }
done
# What a Wayland session needs is recommended, not required.
recommends=$(dpkg-deb -f "$deb" Recommends)
for package in grim slurp wl-clipboard xwayland xdg-desktop-portal; do
  grep -qw "$package" <<<"$recommends" || { echo "Recommends lacks $package" >&2; exit 1; }
done
# clipwren-capture takes the pictures now; maim is not needed.
if grep -qx maim <<<"$names"; then
  echo "Depends still names maim" >&2
  exit 1
fi

# Contents: the installed tree, owned by root, under /usr.
listing=$(dpkg-deb -c "$deb")
if grep -v ' root/root ' <<<"$listing"; then
  echo "files not owned by root" >&2
  exit 1
fi
files=$(awk '$1 !~ /^d/ { sub("^\\./usr/", "", $6); print $1, $6 }' <<<"$listing")
to_octal() {
  # -rwxr-xr-x -> 755
  local perms=${1:1:9} mode=0 i bit
  for ((i = 0; i < 9; i++)); do
    bit=0
    [[ "${perms:i:1}" != - ]] && bit=1
    mode=$((mode * 2 + bit))
  done
  printf '%o' "$mode"
}
actual=$(while read -r perms path; do echo "$(to_octal "$perms") $path"; done <<<"$files" |
  LC_ALL=C sort -k2)
# The package alone also carries its lintian overrides.
if ! diff -u <( (cat "$expected"; echo "644 share/lintian/overrides/clipwren") | LC_ALL=C sort -k2) \
  <(echo "$actual"); then
  echo "The package's files differ from $expected (- expected, + packaged)." >&2
  exit 1
fi
# Stripped: no debugging sections left in the binaries.
dpkg-deb -x "$deb" "$out/root"
for binary in "$out/root/usr/bin/clipwren" "$out/root/usr/libexec/clipwren/clipwren-capture"; do
  if file -b "$binary" | grep -q 'not stripped'; then
    echo "$binary is not stripped" >&2
    exit 1
  fi
done

# Clean in lintian's pedantic run: any tag at all fails the check.
lintian --pedantic --info --fail-on error,warning,info,pedantic --tag-display-limit 0 "$deb"
echo "package as expected"
