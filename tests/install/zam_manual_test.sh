#!/usr/bin/env bash
# What zam(1) and the README promise about zam, read as a user reads them (the page rendered by
# groff, lines joined so that a phrase may cross a line break), and the README's faketime example
# run as it stands on a throw-away board.
#   zam_manual_test.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
source_dir=$1
build_dir=$2
page=$source_dir/man/zam.1
readme=$source_dir/README.md

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

warnings=$(groff -man -ww -z "$page" 2>&1) || fail "groff failed on $page: $warnings"
[ -z "$warnings" ] || fail "groff warns about $page: $warnings"
text=$(groff -man -Tutf8 -P-cbou "$page" 2>/dev/null | tr -s ' \n' '  ' | sed 's/‐ //g')
readme_text=$(tr -s ' \n' '  ' <"$readme")

has() {
  local where=$1 name=$2 phrase=$3
  grep -qF -- "$phrase" <<<"$where" || fail "$name does not say: $phrase"
}

# Control bytes of a caller's name.
has "$text" "zam(1)" "A control byte (below 0x20, or 0x7F) in a user's name, home town or date of first call is written as ? in both bulletins"
has "$readme_text" "README" "A control byte (below 0x20, or 0x7F) in a user's name, home town or date of first call is written as \`?\` in both bulletins"
# How a long name widens its row.
has "$text" "zam(1)" "A longer one (GT allows 30 characters) is written whole and pushes the rest of its row to the right"
has "$readme_text" "README" "a 30-character name and town make their row six columns wider than the others"
# The refusal of a dumb terminal and of a bad command line, among the exit codes.
has "$text" "zam(1)" "or the editor was started on a terminal that cannot place the cursor (TERM=dumb, or TERM unset)"
has "$text" "zam(1)" "5 The command line is refused"
has "$readme_text" "README" "| 5 | the command line is refused"

# Every crontab line is quiet, in the manual as in the README.
crontab_lines=$( (groff -man -Tutf8 -P-cbou "$page" 2>/dev/null; cat "$readme") | grep -E '^ *[0-9]+ [0-9]+ \* \* \* ' || true)
[ -n "$crontab_lines" ] || fail "no crontab line found"
while IFS= read -r line; do
  grep -qE '/zam -q( |$)' <<<"$line" || fail "a crontab line without -q: $line"
done <<<"$crontab_lines"

# A wrapper that works through LD_PRELOAD comes after env -i, never before it.
faketime_lines=$(grep -h 'faketime ' "$readme" "$page" | grep -v '^\.\\"' || true)
grep -q 'env -i' <<<"$faketime_lines" || fail "the README gives no faketime example with env -i"
while IFS= read -r line; do
  case $line in
    *"env -i"*faketime*) ;;
    *faketime*"env -i"*) fail "env -i after faketime clears its LD_PRELOAD: $line" ;;
  esac
done <<<"$faketime_lines"

# The README's example, run: the run's summary carries the faked date.
# A sanitizer's runtime must be loaded first, which faketime's LD_PRELOAD forbids: the example is
# run only with a plain build.
if command -v faketime >/dev/null && [ -z "${ZAM_SANITIZED:-}" ]; then
  board=$(mktemp -d /tmp/zam-manual-board.XXXXXX)
  trap 'rm -rf "$board"' EXIT
  mkdir -p "$board/GT" "$board/BBS"
  printf 'NODES=1\r\n' >"$board/GT/GT.CNF"
  : >"$board/GT/_USER.CTL"
  cp "$build_dir/zam" "$board/zam"
  "$build_dir/zamcfg" set "$board/zam" gt_version=2 'ascii_path=C:\BBS\NEW.TXT' \
    'ansi_path=C:\BBS\NEW.ANS'
  example=$(grep -E '^    env -i .*faketime ' "$readme" | head -n 1)
  [ -n "$example" ] || fail "no faketime example line in the README"
  example=${example//\/tmp\/board/$board}
  err=$(sh -c "$example" 2>&1 >/dev/null) || fail "the faketime example failed: $err"
  grep -q '^zam: 2026-12-24 03:10:0[0-9] exit code 0: ' <<<"$err" ||
    fail "the faketime example did not run on 2026-12-24: $err"
else
  echo "faketime is not installed: its example was not run"
fi
echo "zam manual: all promises kept"
