#!/bin/sh
# Smoke test in a real terminal multiplexer: a program file without stored
# settings shows the first-run notice at 80x25, one key opens the editor, and
# ESC then Y leaves it with exit code 0 and the program file unchanged.
# Usage: first_run.sh BUILD_DIR (or the path of zam itself).
# Exit 0 passed, 1 failed, 77 skipped.
set -u

zam=${1:?usage: first_run.sh BUILD_DIR}
if [ -d "$zam" ]; then
  zam="$zam/zam"
fi
command -v tmux >/dev/null 2>&1 || { echo "tmux not installed: skipped"; exit 77; }

work=$(mktemp -d /tmp/zam-tmux.XXXXXX)
socket="zam-first-run-$$"
cleanup() {
  tmux -L "$socket" kill-server >/dev/null 2>&1
  rm -rf "$work"
}
trap cleanup EXIT INT TERM

mkdir -p "$work/c/GT"
printf 'NODES=1\r\n' >"$work/c/GT/GT.CNF"
cp "$zam" "$work/zam"

screen() {
  tmux -L "$socket" capture-pane -p -t first
}

# Waits up to 10 s for a text on the screen.
wait_for() {
  tries=0
  while [ $tries -lt 100 ]; do
    if screen | grep -F -q -- "$1"; then
      return 0
    fi
    tries=$((tries + 1))
    sleep 0.1
  done
  echo "FAIL: '$1' did not appear; the screen:"
  screen
  exit 1
}

expect_line() {
  # $1: 1-based row, $2: the text expected somewhere on it
  if ! screen | sed -n "${1}p" | grep -F -q -- "$2"; then
    echo "FAIL: row $1 does not hold '$2'; the screen:"
    screen
    exit 1
  fi
}

tmux -L "$socket" -f /dev/null new-session -d -s first -x 80 -y 25 \
  "env GTPATH='C:\\GT' ZAM_DRIVE_C='$work/c' '$work/zam'; echo \"EXIT=\$?\"; sleep 60"

wait_for "Please Press Enter For Config Mode"
expect_line 1 "┌"
expect_line 5 "╔═══"
expect_line 6 "Zamrite"
expect_line 8 "An Error Has Occured Reading"
expect_line 9 "Your Configuration Options"
expect_line 10 "Please Press Enter For Config Mode"
expect_line 13 "╚═══"
expect_line 14 "████"
expect_line 25 "└"

# Any key continues: the editor's main screen follows.
tmux -L "$socket" send-keys -t first Space
wait_for "Zamrite Config"
tmux -L "$socket" send-keys -t first Escape
wait_for "Abort Changes And Exit"
tmux -L "$socket" send-keys -t first y
wait_for "EXIT=0"

if ! cmp -s "$zam" "$work/zam"; then
  echo "FAIL: the program file changed although the changes were abandoned"
  exit 1
fi
echo "first-run notice smoke test passed"
exit 0
