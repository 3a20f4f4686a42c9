#!/usr/bin/env bash
# `make install` / `make uninstall` (scripts/install-tree): the tree lands under
# PREFIX inside DESTDIR, uninstall removes exactly that, and an install that
# cannot finish says so and leaves none of its files behind.
#   check-install-script.sh SOURCE_DIR BUILD_DIR EXPECTED_LIST
set -euo pipefail
source_dir=$1 build_dir=$2 expected=$3
install_tree="$source_dir/scripts/install-tree"
source "$(dirname "$0")/install-to-temp.sh"

work=$(mktemp -d "${TMPDIR:-/tmp}/clipwren-install-script.XXXXXX")
trap 'chmod -R u+w "$work" 2>/dev/null; rm -rf "$work"' EXIT
export INSTALL_MANIFEST="$work/manifest"
prefix=/opt/clipwren
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
# Files and folders under a root, so that a failed run can be compared with before.
snapshot() { (cd "$1" && find . | LC_ALL=C sort); }

# Install, reinstall over it, uninstall.
dest="$work/dest"
mkdir -p "$dest/opt/clipwren/share/applications"
echo foreign >"$dest/opt/clipwren/share/applications/other.desktop"
"$install_tree" install "$build_dir" "$prefix" "$dest" >/dev/null
diff -u <(grep -v other.desktop "$expected") \
  <(list_tree "$dest$prefix" | grep -v other.desktop) || fail "installed tree differs"
[[ $(wc -l <"$INSTALL_MANIFEST") -eq $(wc -l <"$expected") ]] || fail "manifest length"
grep -qx "$dest$prefix/bin/clipwren" "$INSTALL_MANIFEST" || fail "manifest lacks the binary"
"$install_tree" install "$build_dir" "$prefix" "$dest" >/dev/null || fail "reinstall"
[[ -z $(find "$dest" -name '*.clipwren-new') ]] || fail "temporary copies left behind"
"$install_tree" uninstall "$build_dir" >/dev/null
[[ $(cd "$dest" && find . -type f) == ./opt/clipwren/share/applications/other.desktop ]] ||
  fail "uninstall left or removed the wrong files: $(cd "$dest" && find . -type f)"
[[ ! -e "$dest$prefix/libexec/clipwren" && ! -e "$dest$prefix/share/doc/clipwren" ]] ||
  fail "our own folders remain"

# A prefix that cannot be made: a file stands where a folder should be.
blocked="$work/blocked"
mkdir "$blocked" && echo file >"$blocked/opt"
before=$(snapshot "$blocked")
if message=$("$install_tree" install "$build_dir" "$prefix" "$blocked" 2>&1); then
  fail "install under a file succeeded"
fi
grep -q "cannot install into $blocked$prefix: $blocked/opt is not a directory" <<<"$message" ||
  fail "unclear message: $message"
[[ $(snapshot "$blocked") == "$before" ]] || fail "a blocked install changed the tree"

# A read-only target (root may write anywhere, so only checked as another user).
if [[ $(id -u) -ne 0 ]]; then
  readonly_dest="$work/readonly"
  mkdir "$readonly_dest" && chmod 555 "$readonly_dest"
  if message=$("$install_tree" install "$build_dir" "$prefix" "$readonly_dest" 2>&1); then
    fail "install into a read-only folder succeeded"
  fi
  grep -q "is not writable" <<<"$message" || fail "unclear message: $message"
  [[ -z $(ls -A "$readonly_dest") ]] || fail "a read-only install left files"
fi

# A copy that fails half-way: what was copied, and the folders made for it, go again.
midway="$work/midway"
obstacle="$midway$prefix/share/metainfo/io.github.clipwren.Clipwren.metainfo.xml"
mkdir -p "$obstacle" && echo in-the-way >"$obstacle/file"
before=$(snapshot "$midway")
if message=$("$install_tree" install "$build_dir" "$prefix" "$midway" 2>&1); then
  fail "install over a folder succeeded"
fi
grep -q "nothing was installed" <<<"$message" || fail "unclear message: $message"
[[ $(snapshot "$midway") == "$before" ]] || fail "a failed install left: $(snapshot "$midway")"
[[ ! -e "$INSTALL_MANIFEST" ]] || fail "a failed install replaced the manifest"

# The same failure over an earlier install: the files it had replaced come back.
over="$work/over"
"$install_tree" install "$build_dir" "$prefix" "$over" >/dev/null
echo earlier-version >"$over$prefix/bin/clipwren"
rm "$over$prefix/share/metainfo/io.github.clipwren.Clipwren.metainfo.xml"
mkdir "$over$prefix/share/metainfo/io.github.clipwren.Clipwren.metainfo.xml"
cp "$INSTALL_MANIFEST" "$work/manifest-before"
before=$(snapshot "$over")
if "$install_tree" install "$build_dir" "$prefix" "$over" >/dev/null 2>&1; then
  fail "install over a folder succeeded"
fi
[[ $(snapshot "$over") == "$before" ]] || fail "a failed reinstall changed the tree"
[[ $(cat "$over$prefix/bin/clipwren") == earlier-version ]] ||
  fail "a failed reinstall did not put the earlier binary back"
cmp -s "$INSTALL_MANIFEST" "$work/manifest-before" || fail "a failed reinstall replaced the manifest"

echo "install and uninstall as expected"
