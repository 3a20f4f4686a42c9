# Sourced by the packaging checks: installs the build tree under /usr into a
# fresh temporary DESTDIR, which is removed when the check ends.
#   install_to_temp BUILD_DIR   sets $stage (the DESTDIR) and $root ($stage/usr)
install_to_temp() {
  stage=$(mktemp -d "${TMPDIR:-/tmp}/clipwren-install.XXXXXX")
  trap 'rm -rf "$stage"' EXIT
  DESTDIR="$stage" cmake --install "$1" --prefix /usr --component clipwren >/dev/null
  root="$stage/usr"
}

# Every file under a folder as "<octal mode> <path relative to it>", by path.
list_tree() {
  (cd "$1" && find . -type f -printf '%m %P\n' | LC_ALL=C sort -k2)
}
