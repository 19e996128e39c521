#!/usr/bin/env bash
# The install keeps a board's settings: a build is installed and given settings with zamcfg set;
# a newer build installed over it, and then the same with --strip, must hold the same settings,
# each time in the newly installed image, and say so in one line.
# Usage: install_test.sh OLD_BUILD_DIR NEW_BUILD_DIR (both configured and built).  With one build
# for both, the installed file is made to look older so that the install replaces it.
# Exit 0 passed, 1 failed.
set -euo pipefail

old_build=${1:?usage: install_test.sh OLD_BUILD_DIR NEW_BUILD_DIR}
new_build=${2:?usage: install_test.sh OLD_BUILD_DIR NEW_BUILD_DIR}
prefix=$(mktemp -d /tmp/zam-install.XXXXXX)
trap 'rm -rf "$prefix"' EXIT
zam=$prefix/bin/zam
zamcfg=$new_build/zamcfg
failures=0

fail() {
  echo "FAILED: $*" >&2
  failures=$((failures + 1))
}

# install BUILD [ARG...]: the install's output, also shown.
install() {
  local build=$1
  shift
  cmake --install "$build" --prefix "$prefix" "$@" 2>&1 | tee "$prefix/install.log"
}

carried_lines() {
  grep -c "Settings carried over" "$prefix/install.log" || true
}

# The installed zam is the build's image with a settings trailer (185 bytes) behind it.
image_is() {
  local build=$1 what=$2
  local size
  size=$(stat -c %s "$build/zam")
  if [ "$(stat -c %s "$zam")" -ne $((size + 185)) ] ||
    ! cmp -s -n "$size" "$zam" "$build/zam"; then
    fail "$what: the installed zam is not the new build with its settings behind it"
  fi
}

install "$old_build" >/dev/null
for f in bin/zam bin/zamcfg share/man/man1/zam.1 share/man/man1/zamcfg.1 \
  share/doc/zamrite/README.md share/doc/zamrite/zam.crontab share/doc/zamrite/zam.logrotate \
  share/doc/zamrite/zam.service share/doc/zamrite/zam.timer; do
  [ -f "$prefix/$f" ] || fail "$f not installed"
done
[ "$(carried_lines)" -eq 0 ] || fail "a first install claims to carry settings"
# The examples name the program where this install put it, not the default prefix's.
for f in zam.crontab zam.service; do
  grep -qE -- "[ =]$zam -q" "$prefix/share/doc/zamrite/$f" || fail "$f does not run $zam"
  if grep -q /usr/local/bin/zam "$prefix/share/doc/zamrite/$f"; then
    fail "$f names /usr/local/bin/zam"
  fi
done
"$zamcfg" set "$zam" gt_version=2 include_days=14 'bbs_name=Caf'$'\xc3\xa9'' du Nord' \
  'ascii_path=C:\BBS\NEW.TXT' sort_order=3
settings=$("$zamcfg" show "$zam")
if [ "$old_build" = "$new_build" ]; then
  touch -d '2001-01-01' "$zam"
fi

# An upgrade: the new image, the old settings.
install "$new_build"
[ "$(carried_lines)" -eq 1 ] || fail "upgrade: not one line about the settings"
[ "$("$zamcfg" show "$zam")" = "$settings" ] || fail "upgrade: settings lost"
image_is "$new_build" upgrade

# Installing the same build again finds the file up to date and says nothing about settings.
install "$new_build" >/dev/null
[ "$(carried_lines)" -eq 0 ] || fail "a repeated install claims to carry settings"
[ "$("$zamcfg" show "$zam")" = "$settings" ] || fail "repeated install: settings lost"

# --strip removes the trailer along with the symbols; the settings are put back.
install "$new_build" --strip
[ "$(carried_lines)" -eq 1 ] || fail "--strip: not one line about the settings"
[ "$("$zamcfg" show "$zam")" = "$settings" ] || fail "--strip: settings lost"
if file "$zam" | grep -q 'not stripped'; then
  fail "--strip: the installed zam is not stripped"
fi
"$zam" --version >/dev/null || fail "the stripped zam does not run"

if [ "$failures" -ne 0 ]; then
  exit 1
fi
echo "install: settings kept over an upgrade and --strip"
