#!/usr/bin/env bash
# Makes doc/web-page.html, the web page of the demo board (demo/users.txt), and doc/web-page.png,
# the README's picture of it in headless Chromium (Debian package chromium).  The run's clock is
# held at 2027-01-04 12:00:00 UTC by faketime (Debian package faketime), so that the first calls,
# counted back from that day, and the page's time are the same on every run.
#   doc/make-web-page-screenshot.sh [BUILD_DIR]           both files (default build; zam, zamcfg
#                                                          and zam_make_user_file are built there)
#   doc/make-web-page-screenshot.sh --check [BUILD_DIR]   exit 1 when today's page differs from
#                                                          doc/web-page.html, so that the picture
#                                                          cannot go stale unnoticed (77: no faketime)
set -euo pipefail
cd "$(dirname "$0")/.."
check=0
if [ "${1:-}" = --check ]; then
  check=1
  shift
fi
build=${1:-build}
command -v faketime >/dev/null || {
  echo "no faketime (Debian package faketime)" >&2
  exit 77
}
[ "$check" -eq 1 ] || cmake --build "$build" --target zam zamcfg zam_make_user_file >/dev/null

board=$(mktemp -d /tmp/zam-web-page.XXXXXX)
trap 'rm -rf "$board"' EXIT
mkdir -p "$board/GT" "$board/WEB"
cp demo/GT/GT.CNF "$board/GT/GT.CNF"
# Held, not started at that instant: the seconds on the page do not depend on how long the run
# takes.  Waits still take their time.
fixed() {
  TZ=UTC FAKETIME_DONT_FAKE_MONOTONIC=1 faketime '2027-01-04 12:00:00' "$@"
}
fixed "$build/bench/zam_make_user_file" 2 "$board/GT/_USER.CTL" --list demo/users.txt >/dev/null
cp "$build/zam" "$board/zam"
"$build/zamcfg" set "$board/zam" gt_version=2 include_days=30 sort_order=1 \
  'bbs_name=The Demo Board' 'ascii_path=NONE' 'ansi_path=NONE' clear_screen=N
ZAM_DRIVE_C="$board" GTPATH='C:\GT' fixed "$board/zam" -q --html "$board/WEB/web-page.html"

if [ "$check" -eq 1 ]; then
  if ! cmp -s "$board/WEB/web-page.html" doc/web-page.html; then
    echo "doc/web-page.html is not the page that zam makes today for the demo board:" >&2
    diff -u doc/web-page.html "$board/WEB/web-page.html" | head -40 >&2 || true
    echo "Run doc/make-web-page-screenshot.sh $build and commit both files." >&2
    exit 1
  fi
  echo "doc/web-page.html is today's page of the demo board"
  exit 0
fi

cp "$board/WEB/web-page.html" doc/web-page.html
flags=(--headless --disable-gpu --disable-quic --no-first-run --disable-background-networking
  --disable-component-update --disable-sync --hide-scrollbars --force-device-scale-factor=1
  --user-data-dir="$board/profile" --window-size=800,900 --screenshot="$PWD/doc/web-page.png")
[ "$(id -u)" -ne 0 ] || flags+=(--no-sandbox)
timeout 60 chromium "${flags[@]}" "file://$PWD/doc/web-page.html" >/dev/null 2>&1
echo "doc/web-page.html and doc/web-page.png: the demo board's page, $(grep -c '<tr>' doc/web-page.html) table rows"
