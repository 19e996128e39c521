#!/usr/bin/env bash
# scripts/demo as a newcomer runs it, with the package tools and CMake stood in for: it asks only
# for a compiler and CMake, configures without the tests, builds only the two programs and the
# board maker, and its board's bulletins fit a caller's 80-column screen.  The stand-in CMake
# "builds" by copying this build's programs.
#   demo_test.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
source_dir=$1
build_dir=$(realpath "$2")
maker=$build_dir/bench/zam_make_user_file
if [ ! -x "$maker" ]; then
  echo "no $maker (a build without the benchmark): skipped"
  exit 77
fi

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

work=$(mktemp -d /tmp/zam-demo-test.XXXXXX)
trap 'rm -rf "$work"' EXIT
bin=$work/bin
mkdir -p "$bin"
# Every package missing, and this the root that may install them.
cat >"$bin/dpkg-query" <<'SH'
#!/bin/sh
for a; do last=$a; done
echo "$last" >>"$ZAM_TEST_LOG/queried"
exit 1
SH
cat >"$bin/id" <<'SH'
#!/bin/sh
echo 0
SH
cat >"$bin/apt-get" <<'SH'
#!/bin/sh
echo "$*" >>"$ZAM_TEST_LOG/apt-get"
SH
cat >"$bin/cmake" <<SH
#!/bin/sh
echo "\$*" >>"\$ZAM_TEST_LOG/cmake"
if [ "\$1" = "--build" ]; then
  mkdir -p "\$2/bench"
  cp "$build_dir/zam" "$build_dir/zamcfg" "\$2/"
  cp "$maker" "\$2/bench/"
fi
SH
chmod +x "$bin"/*
mkdir -p "$work/log"

out=$(cd "$source_dir" && env PATH="$bin:$PATH" ZAM_TEST_LOG="$work/log" \
  ZAM_DEMO_BUILD_DIR="$work/build-demo" ./scripts/demo 2>&1) || fail "the demo failed: $out"

queried=$(sort "$work/log/queried" | tr '\n' ' ')
[ "$queried" = "cmake g++ make " ] || fail "the demo looks for more than a compiler and CMake: $queried"
grep -q '^install -y -qq cmake g++ make$' "$work/log/apt-get" ||
  fail "the demo installs: $(cat "$work/log/apt-get")"
configure=$(grep -- '-S . -B' "$work/log/cmake") || fail "no configure step: $(cat "$work/log/cmake")"
grep -q -- '-DZAM_TESTS=OFF' <<<"$configure" || fail "the demo configures the tests: $configure"
build=$(grep -- '^--build ' "$work/log/cmake") || fail "no build step"
[[ $build == *" --target zam zamcfg zam_make_user_file" ]] || fail "the demo builds: $build"

# The board a newcomer first sees: every row of both bulletins within 80 columns (the ANSI one
# as a terminal shows it: escape sequences take no column, ESC[nC moves n).
board=$work/build-demo/demo-board
for f in "$board/BBS/NEWUSERS.TXT" "$board/BBS/NEWUSERS.ANS"; do
  [ -s "$f" ] || fail "the demo wrote no $f"
  widest=$(LC_ALL=C awk '{
      sub(/\r$/, "")
      line = $0
      width = 0
      while (match(line, /\033\[[0-9;]*[A-Za-z]/)) {
        seq = substr(line, RSTART, RLENGTH)
        width += RSTART - 1
        if (seq ~ /C$/) { width += substr(seq, 3, RLENGTH - 3) + 0 }
        line = substr(line, RSTART + RLENGTH)
      }
      width += length(line)
      if (width > max) max = width
    } END { print max + 0 }' "$f")
  [ "$widest" -le 80 ] || fail "$f has a row $widest columns wide"
done
grep -q "DAVID KOWALSKI" <<<"$out" || fail "the demo did not show its bulletin: $out"
echo "demo: a compiler and CMake, three targets, rows within 80 columns"
