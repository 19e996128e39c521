#!/bin/sh
# The README's preview of tonight's bulletin, its command line as the README gives it, run on the
# demo board in a real 80x25 terminal: the screen must show the title box where pyte, reading the
# same UTF-8 bulletin as a terminal would, puts it.
# Usage: readme_preview.sh BUILD_DIR.  Exit 0 passed, 1 failed, 77 skipped.
set -u

build=${1:?usage: readme_preview.sh BUILD_DIR}
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
command -v tmux >/dev/null 2>&1 || { echo "tmux not installed: skipped"; exit 77; }
command -v less >/dev/null 2>&1 || { echo "less not installed: skipped"; exit 77; }
/usr/bin/python3 -c 'import pyte' 2>/dev/null || { echo "no pyte (Debian package python3-pyte): skipped"; exit 77; }
[ -x "$build/bench/zam_make_user_file" ] || { echo "no zam_make_user_file (ZAM_BENCH=OFF): skipped"; exit 77; }

work=$(mktemp -d /tmp/zam-preview.XXXXXX)
socket="zam-preview-$$"
cleanup() {
  tmux -L "$socket" kill-server >/dev/null 2>&1
  rm -rf "$work"
}
trap cleanup EXIT INT TERM

mkdir -p "$work/board/GT" "$work/bin"
cp "$source_dir/demo/GT/GT.CNF" "$work/board/GT/GT.CNF"
"$build/bench/zam_make_user_file" 2 "$work/board/GT/_USER.CTL" --list "$source_dir/demo/users.txt" >/dev/null
cp "$build/zam" "$work/bin/zam"
"$build/zamcfg" set "$work/bin/zam" gt_version=2 include_days=30 sort_order=1 \
  'bbs_name=The Demo Board' 'ascii_path=C:\BBS\NEWU.TXT' 'ansi_path=C:\BBS\NEWU.ANS' \
  clear_screen=N >/dev/null || exit 1

# The README's line, with its board's folder this one.
line=$(grep -F -- '--dry-run --utf8 - |' "$source_dir/README.md" | head -n 1 | sed 's/^ *//')
[ -n "$line" ] || { echo "FAIL: no preview command in README.md"; exit 1; }
command=$(printf '%s\n' "$line" | sed "s|ZAM_DRIVE_C=/srv/bbs|ZAM_DRIVE_C='$work/board'|")
echo "the README's preview: $line"

# What pyte reads of the bulletin: the column of the title box's top left corner.
ZAM_DRIVE_C="$work/board" GTPATH='C:\GT' "$work/bin/zam" -q --dry-run --utf8 - >"$work/new.utf" 2>/dev/null
reading=$(/usr/bin/python3 - "$work/new.utf" <<'EOF'
import sys, pyte
# Tall enough that nothing scrolls away.
screen = pyte.Screen(80, 500)
stream = pyte.Stream(screen)
stream.feed(open(sys.argv[1], encoding="utf-8").read())
for row in range(500):
    text = "".join(screen.buffer[row][column].data for column in range(80))
    if "╒" in text:
        print(text.index("╒") + 1)
        break
EOF
)
[ -n "$reading" ] || { echo "FAIL: pyte shows no title box"; exit 1; }

tmux -L "$socket" -f /dev/null new-session -d -s preview -x 80 -y 25 \
  "env -u LESS -u LESSOPEN LANG=C.UTF-8 PATH='$work/bin:/usr/bin:/bin' sh -c \"$command\" 2>'$work/err'; sleep 60"
tries=0
while [ $tries -lt 100 ]; do
  tmux -L "$socket" capture-pane -p -t preview >"$work/screen" 2>/dev/null
  grep -q '╒' "$work/screen" && break
  tries=$((tries + 1))
  sleep 0.1
done
shown=$(/usr/bin/python3 -c '
import sys
for line in open(sys.argv[1], encoding="utf-8"):
    if "╒" in line:
        print(line.index("╒") + 1)
        break
' "$work/screen")
if [ "$shown" != "$reading" ]; then
  echo "FAIL: the preview shows the title box at column ${shown:-(none)}, pyte at column $reading; the screen:"
  cat "$work/screen"
  cat "$work/err"
  exit 1
fi
echo "the preview shows the title box at column $shown, as pyte reads the bulletin"
