#!/usr/bin/env bash
# A visit to the configuration editor in a real tmux terminal, with tmux's own
# key names: days and board name typed, a path refused and then accepted, the
# colour editor's F2 and Alt+R, the sort picker's entry 5, and a save.
#   editor_visit.sh BUILD_DIR      (the directory holding zam and zamcfg)
set -euo pipefail
zam=$1/zam
zamcfg=$1/zamcfg

work=$(mktemp -d /tmp/zam-tmux-editor.XXXXXX)
socket="zam-editor-$$"
cleanup() {
  tmux -L "$socket" kill-server 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  echo "---- screen" >&2
  tmux -L "$socket" capture-pane -p -t editor >&2 2>/dev/null || true
  exit 1
}

screen() {
  tmux -L "$socket" capture-pane -p -t editor
}

# Waits until the screen shows the text (a fixed string).
wait_for() {
  local text=$1
  for _ in $(seq 1 100); do
    if screen | grep -qF -- "$text"; then
      return 0
    fi
    sleep 0.1
  done
  fail "never saw: $text"
}

wait_gone() {
  local text=$1
  for _ in $(seq 1 100); do
    if ! screen | grep -qF -- "$text"; then
      return 0
    fi
    sleep 0.1
  done
  fail "still showing: $text"
}

# The preview's title line from "New Users" to the board name, with its
# colours as tmux re-encodes them.  (Blank cells further on may carry any
# text colour, which shows nothing.)
colour_row() {
  tmux -L "$socket" capture-pane -e -p -t editor -S 6 -E 6 | grep -o 'New Users Joining.*The Unknown BBS'
}

keys() {
  tmux -L "$socket" send-keys -t editor "$@"
}

mkdir "$work/gt"
printf 'XX=1\r\n' >"$work/gt/GT.CNF"
cp "$zam" "$work/zam"
# Store the defaults first, so that the visit opens without the first-run notice.
printf 'xS' | GTPATH="$work/gt" "$work/zam" CONFIG >/dev/null

tmux -L "$socket" -f /dev/null new-session -d -s editor -x 80 -y 25 \
  "GTPATH='$work/gt' '$work/zam' CONFIG; echo \$? >'$work/status'; sleep 60"

wait_for "Zamrite Config"
keys 1
wait_for "Days To Consider As New User"
keys 1 4 Enter
wait_for "Include Days:  14 "

keys 3
wait_for "Enter The Name Of Your BBS"
keys -l "The Board"
keys Enter
wait_for "Your BBS Name: The Board"

keys 4
wait_for "Enter The Path And Name Of Your"
keys -l 'C:NEW.TXT'
keys Enter
wait_for "Full Path And Filename Required"
keys Space
wait_gone "Full Path And Filename Required"
keys -l 'c:\bbs\new.txt'
keys Enter
wait_for 'ASCII Bulletin C:\BBS\NEW.TXT'

keys 6
wait_for "Use F1 thru F10 to change Colors"
sleep 0.3
before=$(colour_row)
keys F2
sleep 0.3
stepped=$(colour_row)
[ "$stepped" != "$before" ] || fail "F2 did not change the board name's colour"
keys M-r
sleep 0.3
reset=$(colour_row)
[ "$reset" = "$before" ] || fail "Alt+R did not restore the colours"
keys Escape
wait_for "Zamrite Config"

keys B
wait_for "ZAM Sort Options"
keys Down Down Down Down Down Up Enter
wait_for "Sort Users By:  Ascending By User's First Call"

keys S
for _ in $(seq 1 100); do
  [ -s "$work/status" ] && break
  sleep 0.1
done
[ -s "$work/status" ] || fail "the editor did not end"
[ "$(cat "$work/status")" = 0 ] || fail "exit status $(cat "$work/status")"
wait_for "Thank you for Using ZAM 2.00"

settings=$("$zamcfg" show "$work/zam")
for line in 'include_days=14' 'bbs_name=The Board' 'ascii_path=C:\BBS\NEW.TXT' \
  'sort_order=5' 'colours=1,14,4,15,0,9,0,0,7,3'; do
  grep -qxF -- "$line" <<<"$settings" || fail "stored settings lack $line: $settings"
done
echo "editor visit in tmux: ok"
