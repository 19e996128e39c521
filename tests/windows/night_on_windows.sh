#!/usr/bin/env bash
# What a Windows sysop needs of zam.exe, under Wine: a rendition sent to
# standard output arrives as the same bytes as the file of the same run,
# a GTPATH that is not ASCII is drawn as code page 437 shows it, --help speaks
# of Windows, not of Linux, and a console window smaller than 80x25 gets the
# size notice rather than a cropped editor.
#   night_on_windows.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$1
source_dir=$2
source "$source_dir/tests/windows/wine_lib.sh"

work=$(mktemp -d /tmp/zam-wine-night.XXXXXX)
socket="zam-wine-night-$$"
cleanup() {
  tmux -L "$socket" kill-server 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

board=$work/board
mkdir -p "$board/GT" "$board/BBS"
printf '; board\r\n' >"$board/GT/GT.CNF"
cp "$source_dir/tests/data/user_layout1.ctl" "$board/GT/USER.CTL"
cp "$build/zam.exe" "$board/zam.exe"
wine_run "$build/zamcfg.exe" set "$(win_path "$board/zam.exe")" gt_version=1 \
  'ascii_path=C:\BBS\NEW.ASC' 'ansi_path=C:\BBS\NEW.ANS' >/dev/null || fail "zamcfg set failed"

# zam.exe with args at a fixed moment, so that two runs date their lists alike.
run_zam() {
  GTPATH='C:\GT' ZAM_DRIVE_C=$(win_path "$board") NO_FAKE_STAT=1 \
    faketime '2024-03-15 12:00:00' "$zam_wine" "$board/zam.exe" "$@" </dev/null
}

# A standard output in text mode would add a CR before every LF.
for option in --utf8 --utf8-ascii --json --html; do
  run_zam -q "$option" 'C:\BBS\RENDITION' >/dev/null 2>"$work/err" ||
    fail "$option to a file: $(cat "$work/err")"
  run_zam "$option" - >"$work/stdout" 2>"$work/err" || fail "$option -: $(cat "$work/err")"
  [ -s "$work/stdout" ] || fail "$option -: nothing on standard output"
  # The two runs may date the list a second apart: Wine's clock is not all
  # faketime's.
  for f in "$board/BBS/RENDITION" "$work/stdout"; do
    sed -E 's/T[0-9]{2}:[0-9]{2}:[0-9]{2}/T12:00:00/g' "$f" >"$f.dated"
  done
  cmp "$board/BBS/RENDITION.dated" "$work/stdout.dated" ||
    fail "$option -: standard output differs from the file"
done
echo "renditions on standard output, byte for byte the file: ok"

# In a console, the same output is shown as the characters it stands for,
# whatever the console's code page.
tmux -u -L "$socket" -f /dev/null new-session -d -s console -x 100 -y 40 \
  "GTPATH='C:\\GT' ZAM_DRIVE_C='$(win_path "$board")' '$zam_wine' '$board/zam.exe' --utf8-ascii -; \
   echo done >'$work/done'; sleep 60"
for _ in $(seq 1 150); do
  [ -e "$work/done" ] && break
  sleep 0.1
done
sleep 0.3
screen=$(tmux -u -L "$socket" capture-pane -p -S - -t console)
grep -qF '│ New Users Joining' <<<"$screen" || fail "--utf8-ascii - on a console shows: $screen"
rm -f "$work/done"
echo "a rendition on standard output to a console, as UTF-8: ok"

# A GTPATH that is not ASCII arrives as UTF-8, and the screen shows it in
# code page 437: the final screen, as text, names the folder as it was typed.
status=0
GTPATH='C:\ZAMÜ\GT' ZAM_DRIVE_C=$(win_path "$board") wine_run "$board/zam.exe" >"$work/screen" \
  2>"$work/err" || status=$?
[ "$status" = 3 ] || fail "GTPATH=C:\\ZAMÜ\\GT with no such folder: exit status $status"
grep -qF 'Unable To Open C:\ZAMÜ\GT\GT.CNF' "$work/screen" ||
  fail "the screen shows: $(cat "$work/screen")"
echo "a GTPATH that is not ASCII on the screen: ok"

# A bulletin that a caller on another node holds open, sharing reading and
# writing but not deletion, keeps every replacement out.  Let go within the
# wait, it is replaced as on any night; held on, it is rewritten in place,
# and the run says so; held by a reader that shares no writing, it is left
# as it was, and the run says why.
held_run() {
  local sharing=$1 ms=$2
  printf 'old\r\n' >"$board/BBS/NEW.ASC"
  rm -f "$work/held"
  "$zam_wine" "$build/tests/windows/share_holder.exe" "$(win_path "$board/BBS/NEW.ASC")" "$sharing" "$ms" \
    </dev/null >"$work/held" 2>&1 &
  local holder=$!
  for _ in $(seq 1 100); do
    grep -q held "$work/held" 2>/dev/null && break
    sleep 0.1
  done
  grep -q held "$work/held" || fail "share_holder: $(cat "$work/held")"
  local status=0
  run_zam -q >/dev/null 2>"$work/err" || status=$?
  # A holder that outlasts the run is not waited for.
  kill "$holder" 2>/dev/null || true
  wait "$holder" 2>/dev/null || true
  tr -d '\r' <"$work/err" >"$work/err.txt"
  echo "$status"
}
run_zam -q 2>/dev/null || fail "the run before the held ones failed"
cp "$board/BBS/NEW.ASC" "$work/tonight.asc"
[ "$(held_run rw 1500)" = 0 ] || fail "held for 1.5 s: $(cat "$work/err.txt")"
cmp "$board/BBS/NEW.ASC" "$work/tonight.asc" || fail "held for 1.5 s: the bulletin is not tonight's"
if grep -q 'held open' "$work/err.txt"; then
  fail "held for 1.5 s: $(cat "$work/err.txt")"
fi
[ "$(held_run rw 60000)" = 0 ] || fail "held on, sharing writing: $(cat "$work/err.txt")"
cmp "$board/BBS/NEW.ASC" "$work/tonight.asc" || fail "held on, sharing writing: not rewritten"
grep -qE '^zam: wrote ASCII bulletin C:\\BBS\\NEW\.ASC .*: held open by another program for 10 s: rewritten in place$' \
  "$work/err.txt" || fail "held on, sharing writing, the run says: $(cat "$work/err.txt")"
held_run r 60000 >/dev/null
[ "$(cat "$board/BBS/NEW.ASC")" = $'old\r' ] || fail "held on, sharing no writing: the bulletin changed"
grep -qE '^zam: cannot write ASCII bulletin C:\\BBS\\NEW\.ASC .*: held open by another program for 10 s, which shares no writing: not written$' \
  "$work/err.txt" || fail "held on, sharing no writing, the run says: $(cat "$work/err.txt")"
echo "a bulletin held open by another program: waited for, then rewritten in place or named: ok"

# --help names what Windows has: no man, no /srv/bbs, no SHELL or TERM, no
# set-id bits, no --png.
wine_run "$board/zam.exe" --help >"$work/help" || fail "--help failed"
for linux_only in 'man zam' '/srv/bbs' 'SHELL' 'TERM' 'set-user-ID' 'libansilove'; do
  if grep -qF "$linux_only" "$work/help"; then
    fail "--help names $linux_only: $(cat "$work/help")"
  fi
done
grep -qF 'README.txt' "$work/help" || fail "--help does not say where to read more"
grep -qF '\\SERVER\BBS\GT' "$work/help" || fail "--help does not give a network GTPATH"
echo "--help of its own: ok"

# The editor in a console of 80x24: the notice alone, and the keys still
# taken (ESC, then y to leave without saving).
tmux -u -L "$socket" -f /dev/null new-session -d -s small -x 80 -y 24 \
  "GTPATH='C:\\GT' ZAM_DRIVE_C='$(win_path "$board")' '$zam_wine' '$board/zam.exe' CONFIG; \
   echo done >'$work/done'; sleep 60"
screen=""
for _ in $(seq 1 100); do
  screen=$(tmux -u -L "$socket" capture-pane -p -t small)
  grep -q 'zam needs' <<<"$screen" && break
  sleep 0.1
done
[ "$(grep -v '^ *$' <<<"$screen")" = 'zam needs 80x25; this terminal is 80x24' ] ||
  fail "a console of 80x24 shows: $screen"
tmux -L "$socket" send-keys -t small Escape
sleep 0.3
tmux -L "$socket" send-keys -t small y
for _ in $(seq 1 100); do
  [ -e "$work/done" ] && break
  sleep 0.1
done
[ -e "$work/done" ] || fail "the editor did not take its keys behind the notice"
echo "the 80x25 notice in a smaller console: ok"
