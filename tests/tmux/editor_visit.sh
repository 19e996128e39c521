#!/usr/bin/env bash
# The editor walk (editor_walk.sh) in a real tmux terminal, with tmux's own key names, on a program
# file whose defaults are stored already, and what it saved read back with zamcfg.
#   editor_visit.sh BUILD_DIR      (the directory holding zam and zamcfg)
set -euo pipefail
zam=$1/zam
zamcfg=$1/zamcfg
source "$(dirname "$0")/editor_walk.sh"

work=$(mktemp -d /tmp/zam-tmux-editor.XXXXXX)
walk_socket="zam-editor-$$"
walk_session=editor
cleanup() {
  tmux -L "$walk_socket" kill-server 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

mkdir "$work/gt"
printf 'XX=1\r\n' >"$work/gt/GT.CNF"
cp "$zam" "$work/zam"
# Store the defaults first, so that the visit opens without the first-run notice.
printf 'xS' | GTPATH="$work/gt" "$work/zam" CONFIG >/dev/null

tmux -L "$walk_socket" -f /dev/null new-session -d -s "$walk_session" -x 80 -y 25 \
  "GTPATH='$work/gt' '$work/zam' CONFIG; echo \$? >'$work/status'; sleep 60"

walk_main_screen
walk_save "$work/status"
walk_check_settings "$("$zamcfg" show "$work/zam")"
echo "editor visit in tmux: ok"
