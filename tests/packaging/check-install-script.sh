#!/usr/bin/env bash
# `make install` / `make uninstall` (scripts/install-tree): the tree lands under
# PREFIX inside DESTDIR, uninstall removes exactly that, and an install that
# cannot finish (a failed copy, a planted link, a signal) says so and leaves
# none of its files behind, nor touches anything outside the tree.
#   check-install-script.sh SOURCE_DIR BUILD_DIR EXPECTED_LIST
set -euo pipefail
source_dir=$1 build_dir=$2 expected=$3
install_tree="$source_dir/scripts/install-tree"
source "$(dirname "$0")/install-to-temp.sh"

work=$(mktemp -d "${TMPDIR:-/tmp}/clipwren-install-script.XXXXXX")
trap 'chmod -R u+w "$work" 2>/dev/null; rm -rf "$work"' EXIT
export INSTALL_MANIFESTS="$work/manifests"
# Where the list of files installed under PREFIX [DESTDIR] is kept.
manifest_of() { "$install_tree" manifest "$build_dir" "$@"; }
prefix=/opt/clipwren
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
# Files, folders and links under a root with their modes, link targets and
# contents, so that a run can be compared with before.
snapshot() {
  (cd "$1" && find . -printf '%y %m %p -> %l\n' | LC_ALL=C sort &&
    find . -type f -print0 | LC_ALL=C sort -z | xargs -0r md5sum)
}

# Install, reinstall over it, uninstall.
dest="$work/dest"
mkdir -p "$dest/opt/clipwren/share/applications"
echo foreign >"$dest/opt/clipwren/share/applications/other.desktop"
"$install_tree" install "$build_dir" "$prefix" "$dest" >/dev/null
diff -u <(grep -v other.desktop "$expected") \
  <(list_tree "$dest$prefix" | grep -v other.desktop) || fail "installed tree differs"
manifest=$(manifest_of "$prefix" "$dest")
[[ $(grep -c '^/.*[^/]$' "$manifest") -eq $(wc -l <"$expected") ]] || fail "manifest length"
grep -qx "$dest$prefix/bin/clipwren" "$manifest" || fail "manifest lacks the binary"
"$install_tree" install "$build_dir" "$prefix" "$dest" >/dev/null || fail "reinstall"
[[ -z $(find "$dest" -name '*.clipwren-*') ]] || fail "temporary copies left behind"
"$install_tree" uninstall "$build_dir" "$prefix" "$dest" >/dev/null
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
[[ ! -e "$(manifest_of "$prefix" "$midway")" ]] || fail "a failed install wrote a manifest"

# The same failure over an earlier install: the files it had replaced come back.
over="$work/over"
"$install_tree" install "$build_dir" "$prefix" "$over" >/dev/null
echo earlier-version >"$over$prefix/bin/clipwren"
rm "$over$prefix/share/metainfo/io.github.clipwren.Clipwren.metainfo.xml"
mkdir "$over$prefix/share/metainfo/io.github.clipwren.Clipwren.metainfo.xml"
cp "$(manifest_of "$prefix" "$over")" "$work/manifest-before"
before=$(snapshot "$over")
if "$install_tree" install "$build_dir" "$prefix" "$over" >/dev/null 2>&1; then
  fail "install over a folder succeeded"
fi
[[ $(snapshot "$over") == "$before" ]] || fail "a failed reinstall changed the tree"
[[ $(cat "$over$prefix/bin/clipwren") == earlier-version ]] ||
  fail "a failed reinstall did not put the earlier binary back"
cmp -s "$(manifest_of "$prefix" "$over")" "$work/manifest-before" ||
  fail "a failed reinstall replaced the manifest"

# One table of installs that something stands in the way of. Each row: the
# PREFIX and DESTDIR (under the row's folder; \n is a newline), whether an
# earlier version is installed there first, what is planted before the
# install, how it is run, and the exit status and message it must end with.
#   planted  new/old: links at every file's "<file>.clipwren-new"/"-old"; final:
#            links at every file's own name; folder: someone else's link at a folder
#   run      fixed-names: `mktemp -u` answers its template without the Xs, so the
#            fresh names collide with the planted links; SIGNAL[@group]: sent
#            from inside the 8th copy to the script (or its whole process
#            group, as Ctrl-C does)
# A failed row leaves the tree and the manifest exactly as before (and a
# later uninstall removes the earlier version completely); a row that
# succeeds installs the whole tree, and uninstall (through make, with the
# same PREFIX= and DESTDIR=) brings the tree back to before the earlier
# version and the planted final-name links. Nothing outside ever changes.
rows=(
  # name            | prefix        | destdir   | earlier | planted | run         | status | message
  "fresh names       | /opt/clipwren | dest      | no      | new     | fixed-names | 1      | .clipwren-new is in the way"
  "kept names        | /opt/clipwren | dest      | yes     | old     | fixed-names | 1      | .clipwren-old is in the way"
  "beside the files  | /opt/clipwren | dest      | yes     | new old |             | 0      |"
  "at the files      | /opt/clipwren | dest      | no      | final   |             | 0      |"
  "at a folder       | /opt/clipwren | dest      | no      | folder  |             | 1      | is a symbolic link owned by user"
  "spaces            | /opt/my apps  | stage dir | yes     |         |             | 0      |"
  "Ctrl-C            | /opt/clipwren | dest      | yes     |         | INT@group   | 130    | interrupted; nothing was installed"
  "SIGTERM           | /opt/clipwren | dest      | yes     |         | TERM        | 143    | interrupted; nothing was installed"
  "SIGHUP            | /opt/my apps  | stage dir | yes     |         | HUP         | 129    | interrupted; nothing was installed"
  "relative PREFIX   | opt/clipwren  | dest      | no      |         |             | 1      | PREFIX must be an absolute path"
  "empty PREFIX      |               | dest      | no      |         |             | 1      | PREFIX is empty"
  "newline in PREFIX | /opt/a\nb     | dest      | no      |         |             | 1      | PREFIX=\$'/opt/a\\nb' contains a newline"
  "newline in DESTDIR| /opt/clipwren | st\nage   | no      |         |             | 1      | contains a newline"
)
outside="$work/outside"
mkdir -p "$outside/folder" && echo "not clipwren's" >"$outside/file" && echo kept >"$outside/folder/kept"
shims="$work/shims"
mkdir "$shims"
cat >"$shims/mktemp" <<SHIM
#!/usr/bin/env bash
if [[ "\$1" == -u && -n "\${FIXED_NAMES:-}" ]]; then echo "\${2%.XXXXXXXX}"; exit 0; fi
exec $(command -v mktemp) "\$@"
SHIM
cat >"$shims/cp" <<SHIM
#!/usr/bin/env bash
if [[ -n "\${INTERRUPT_WITH:-}" ]]; then
  count=\$((\$(cat "\$INTERRUPT_COUNT" 2>/dev/null || echo 0) + 1))
  echo "\$count" >"\$INTERRUPT_COUNT"
  if [[ \$count -eq 8 ]]; then
    case "\$INTERRUPT_WITH" in
      *@group) kill -s "\${INTERRUPT_WITH%@group}" 0 ;;
      *) kill -s "\$INTERRUPT_WITH" "\$PPID" ;;
    esac
  fi
fi
exec $(command -v cp) "\$@"
SHIM
chmod +x "$shims/mktemp" "$shims/cp"
trim() { sed 's/^ *//; s/ *$//' <<<"$1"; }
plant() {
  local where=$1 rel
  while read -r _ rel; do
    mkdir -p "$(dirname "$dest$prefix/$rel")"
    case "$where" in
      folders) ;;
      new | old) ln -s "$outside/file" "$dest$prefix/$rel.clipwren-$where" ;;
      final) ln -sfT "$outside/file" "$dest$prefix/$rel" ;;
    esac
  done <"$expected"
}
staging_folders() { find "$build_dir" -maxdepth 1 -name 'install-staging.*' | wc -l; }

for row in "${rows[@]}"; do
  IFS='|' read -r name prefix destdir earlier planted run status message <<<"$row"
  name=$(trim "$name") earlier=$(trim "$earlier") planted=$(trim "$planted") run=$(trim "$run")
  status=$(trim "$status") message=$(trim "$message")
  printf -v prefix '%b' "$(trim "$prefix")"
  printf -v destdir '%b' "$(trim "$destdir")"
  [[ "$name" != "at a folder" || $(id -u) -eq 0 ]] || continue # gives a link to another user
  row_dir="$work/row"
  rm -rf "$row_dir" && mkdir "$row_dir"
  dest="$row_dir/$destdir"
  for where in $planted; do
    case "$where" in
      new | old) plant "$where" ;;
      final) plant folders ;;
      folder)
        mkdir -p "$dest$prefix"
        ln -s "$outside/folder" "$dest$prefix/libexec"
        chown -h nobody "$dest$prefix/libexec"
        ;;
    esac
  done
  clean=$(snapshot "$row_dir")
  if [[ "$earlier" == yes ]]; then
    "$install_tree" install "$build_dir" "$prefix" "$dest" >/dev/null
    echo earlier-version >"$dest$prefix/bin/clipwren"
  fi
  [[ " $planted " != *" final "* ]] || plant final
  before=$(snapshot "$row_dir") outside_before=$(snapshot "$outside") staging=$(staging_folders)
  manifest=$(manifest_of "$prefix" "$dest" 2>/dev/null) || manifest=$work/no-manifest
  manifest_before=$(cat "$manifest" 2>/dev/null || true)

  env=(PATH="$shims:$PATH" INTERRUPT_COUNT="$work/copies")
  rm -f "$work/copies"
  [[ "$run" != fixed-names ]] || env+=(FIXED_NAMES=1)
  [[ "$run" == fixed-names || -z "$run" ]] || env+=(INTERRUPT_WITH="$run")
  result=0
  # Signals ignored by whoever started the test (nohup, a job without job
  # control) would stay ignored in the script: it gets their defaults back.
  output=$(env --default-signal=INT,TERM,HUP "${env[@]}" \
    setsid -w "$install_tree" install "$build_dir" "$prefix" "$dest" 2>&1) || result=$?
  [[ "$result" == "$status" ]] || fail "$name: exit status $result, not $status: $output"
  [[ -z "$message" ]] || grep -qF -- "$message" <<<"$output" || fail "$name: unclear message: $output"
  [[ $(snapshot "$outside") == "$outside_before" ]] || fail "$name: a file outside the tree changed"
  [[ $(staging_folders) -eq $staging ]] || fail "$name: the staging folder was left behind"
  if [[ "$status" != 0 ]]; then
    diff -u <(echo "$before") <(snapshot "$row_dir") || fail "$name: the tree changed"
    [[ $(cat "$manifest" 2>/dev/null || true) == "$manifest_before" ]] || fail "$name: the manifest changed"
    [[ "$earlier" == yes ]] || continue
  else
    diff -u "$expected" <(list_tree "$dest$prefix") || fail "$name: installed tree differs"
  fi
  env -u MAKEFLAGS -u MFLAGS -u MAKELEVEL make -s -C "$source_dir" uninstall BUILD_DIR="$build_dir" \
    PREFIX="$prefix" DESTDIR="$dest" >/dev/null || fail "$name: make uninstall failed"
  diff -u <(echo "$clean") <(snapshot "$row_dir") || fail "$name: uninstall did not restore the tree"
  [[ $(snapshot "$outside") == "$outside_before" ]] || fail "$name: uninstall changed a file outside"
done

# `make install` refuses an unusable root before it configures anything, and
# hands PREFIX and DESTDIR on whole, spaces and all.
check_root() {
  env -u MAKEFLAGS -u MFLAGS -u MAKELEVEL make -s -C "$source_dir" check-install-root "$@" 2>&1
}
message=$(check_root PREFIX='/opt/my apps' DESTDIR="$work/stage dir") ||
  fail "make check-install-root refused a PREFIX and a DESTDIR with spaces: $message"
for bad in 'opt/relative' '' $'/opt/a\nb'; do
  if message=$(check_root PREFIX="$bad"); then
    fail "make check-install-root took PREFIX=$bad"
  fi
  grep -qF PREFIX <<<"$message" || fail "unclear message for PREFIX=$bad: $message"
done

# Two roots from one build, then two uninstalls: each removes its own root.
two="$work/two"
mkdir "$two"
before=$(snapshot "$two")
"$install_tree" install "$build_dir" /opt/a "$two" >/dev/null
"$install_tree" install "$build_dir" "/opt/b c" "$two" >/dev/null
if message=$("$install_tree" uninstall "$build_dir" /opt/elsewhere "$two" 2>&1); then
  fail "uninstalling a root never installed succeeded"
fi
if ! grep -qF "nothing to uninstall in $two/opt/elsewhere" <<<"$message" ||
  ! grep -qF "$two/opt/b c" <<<"$message"; then
  fail "unclear message: $message"
fi
"$install_tree" uninstall "$build_dir" "/opt/b c/" "$two/" >/dev/null
[[ ! -e "$two/opt/b c" ]] || fail "the second root was not uninstalled: $(find "$two/opt/b c")"
diff -u "$expected" <(list_tree "$two/opt/a") || fail "uninstalling one root touched the other"
"$install_tree" uninstall "$build_dir" /opt/a "$two" >/dev/null
diff -u <(echo "$before") <(snapshot "$two") || fail "two uninstalls did not restore the tree"
[[ ! -e $(manifest_of /opt/a "$two") && ! -e $(manifest_of "/opt/b c" "$two") ]] ||
  fail "uninstall left a root's manifest"

# The single list an earlier version kept still uninstalls the root it names.
legacy_build="$work/legacy-build" legacy_root="$work/legacy/opt/clipwren"
mkdir -p "$legacy_build" "$legacy_root/bin" && echo old >"$legacy_root/bin/clipwren"
echo "$legacy_root/bin/clipwren" >"$legacy_build/install_manifest.txt"
"$install_tree" uninstall "$legacy_build" /opt/clipwren "$work/legacy" >/dev/null
[[ ! -e "$legacy_root/bin/clipwren" && ! -e "$legacy_build/install_manifest.txt" ]] ||
  fail "the earlier version's list was not used"

echo "install and uninstall as expected"
