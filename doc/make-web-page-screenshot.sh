#!/usr/bin/env bash
# Makes doc/web-page.png, the README's picture of the web page: the demo board's list
# (demo/users.txt, first calls counted back from today) written by `zam --html` and shown by
# headless Chromium (Debian package chromium).
#   doc/make-web-page-screenshot.sh [BUILD_DIR]   (default build; zam, zamcfg and
#                                                   zam_make_user_file are built there)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
cmake --build "$build" --target zam zamcfg zam_make_user_file >/dev/null

board=$(mktemp -d /tmp/zam-web-page.XXXXXX)
trap 'rm -rf "$board"' EXIT
mkdir -p "$board/GT" "$board/BBS"
cp demo/GT/GT.CNF "$board/GT/GT.CNF"
# The demo board without its one user whose 30-character name and town widen his row past
# the 80 columns of the art.
grep -v "^BARTHOLOMEW" demo/users.txt >"$board/users.txt"
"$build/bench/zam_make_user_file" 2 "$board/GT/_USER.CTL" --list "$board/users.txt" >/dev/null
cp "$build/zam" "$board/zam"
"$build/zamcfg" set "$board/zam" gt_version=2 include_days=30 sort_order=1 \
  'bbs_name=The Demo Board' 'ascii_path=NONE' 'ansi_path=NONE' clear_screen=N
ZAM_DRIVE_C="$board" GTPATH='C:\GT' "$board/zam" -q --html "$board/page.html"

flags=(--headless --disable-gpu --disable-quic --no-first-run --disable-background-networking
  --disable-component-update --disable-sync --hide-scrollbars --force-device-scale-factor=1
  --user-data-dir="$board/profile" --window-size=800,1000 --screenshot="$PWD/doc/web-page.png")
[ "$(id -u)" -ne 0 ] || flags+=(--no-sandbox)
timeout 60 chromium "${flags[@]}" "file://$board/page.html" >/dev/null 2>&1
echo "doc/web-page.png: the web page of $(grep -c '<tr>' "$board/page.html") table rows"
