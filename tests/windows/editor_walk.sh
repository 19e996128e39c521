#!/usr/bin/env bash
# zam.exe's configuration editor through the Windows console backend, under
# Wine inside tmux at 80x25: the first-run notice, a changed value, the colour
# editor's F2 and Alt+R, the D key's command interpreter with its PROMPT, and
# S, which saves into the running zam.exe.  The
# screen is read with capture-pane, the stored settings with zamcfg.exe.
# Then the save's traces: the program file's time kept, nothing left beside
# it once the program has started again; a save refused by a read-only
# program file, which leaves the file as it was; and an interrupt (Wine turns
# SIGINT into the console's Ctrl+C event), which ends the editor with the
# console given back and the last frame left on it.
#   editor_walk.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$1
source_dir=$2
source "$source_dir/tests/windows/wine_lib.sh"

work=$(mktemp -d /tmp/zam-wine-editor.XXXXXX)
socket="zam-wine-editor-$$"
cleanup() {
  tmux -L "$socket" kill-server 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

screen() {
  tmux -L "$socket" capture-pane -p -t editor
}

show_screen_and_fail() {
  echo "---- screen" >&2
  screen >&2 || true
  fail "$@"
}

wait_for() {
  local text=$1
  for _ in $(seq 1 150); do
    if screen | grep -qF -- "$text"; then
      return 0
    fi
    sleep 0.1
  done
  show_screen_and_fail "never saw: $text"
}

# The preview's title line, with its colours as tmux re-encodes them.
colour_row() {
  tmux -L "$socket" capture-pane -e -p -t editor -S 6 -E 6 |
    grep -o 'New Users Joining.*The Unknown BBS'
}

keys() {
  tmux -L "$socket" send-keys -t editor "$@"
}

mkdir "$work/board" "$work/board/GT"
printf 'XX=1\r\n' >"$work/board/GT/GT.CNF"
: >"$work/board/GT/USER.CTL"
program=$work/board/zam.exe
cp "$build/zam.exe" "$program"
touch -d '2020-01-02 03:04:05' "$program"
stamp_before=$(stat -c %Y "$program")

tmux -L "$socket" -f /dev/null new-session -d -s editor -x 80 -y 25 \
  "env GTPATH='C:\\GT' ZAM_DRIVE_C='$(win_path "$work/board")' PROMPT='OWN\$g' \
   ZAM_PROMPT_PROBE_FILE='$(win_path "$work/prompt")' \
   '$zam_wine' '$build/tests/windows/prompt_probe.exe' '$(win_path "$program")'; \
   echo \$? >'$work/status'; sleep 60"

# No stored settings yet: the notice, then the editor.
wait_for "An Error Has Occured Reading"
wait_for "Please Press Enter For Config Mode"
screen | grep -qF "Zamrite" || show_screen_and_fail "no title on the notice"
keys Enter
wait_for "Zamrite Config"
wait_for "1. Include Days:  30 "

keys 1
wait_for "Days To Consider As New User"
keys 1 4 Enter
wait_for "Include Days:  14 "

keys 6
wait_for "Use F1 thru F10 to change Colors"
sleep 0.3
before=$(colour_row)
keys F2
sleep 0.3
stepped=$(colour_row)
[ "$stepped" != "$before" ] || show_screen_and_fail "F2 did not change the board name's colour"
keys M-r
sleep 0.3
reset=$(colour_row)
[ "$reset" = "$before" ] || show_screen_and_fail "Alt+R did not restore the colours"
keys Escape
wait_for "Zamrite Config"

# The D key: COMSPEC, here a probe that records the PROMPT it inherited
# (the reminder, then the operator's own prompt) and ends; the editor comes
# back with the change not yet saved still in place.
keys D
for _ in $(seq 1 150); do
  [ -s "$work/prompt" ] && break
  sleep 0.1
done
[ "$(cat "$work/prompt" 2>/dev/null)" = 'EXIT Returns To ZAM$_OWN$g' ] ||
  show_screen_and_fail "the shell's PROMPT was: $(cat "$work/prompt" 2>/dev/null)"
wait_for "Zamrite Config"
wait_for "Include Days:  14 "

keys S
for _ in $(seq 1 150); do
  [ -s "$work/status" ] && break
  sleep 0.1
done
[ -s "$work/status" ] || show_screen_and_fail "the editor did not end"
[ "$(cat "$work/status")" = 0 ] || show_screen_and_fail "exit status $(cat "$work/status")"
# The last frame stays on the console.
wait_for "Thank you for Using ZAM 2.00"
echo "editor walk under Wine in tmux: ok"

# The save went into the running zam.exe.
settings=$(wine_run "$build/zamcfg.exe" show "$(win_path "$program")" | tr -d '\r')
for line in 'include_days=14' 'bbs_name=Unknown BBS' 'colours=1,14,4,15,0,9,0,0,7,3'; do
  grep -qxF -- "$line" <<<"$settings" || fail "stored settings lack $line: $settings"
done
[ "$(stat -c %Y "$program")" = "$stamp_before" ] || fail "the save moved the program's time"
[ "$(stat -c %s "$program")" = "$(($(stat -c %s "$build/zam.exe") + 185))" ] ||
  fail "the save did not append one trailer"
# Windows (and Wine) refuse to replace or delete a running program file: the
# old image was renamed aside, and nothing else is left beside it.
ls -A "$work/board" | grep -qx 'zam\.exe\.[0-9]*\.old' ||
  fail "no old image renamed aside: $(ls -A "$work/board")"
ls -A "$work/board" | grep -v -x -e GT -e zam.exe -e 'zam\.exe\.[0-9]*\.old' | grep -q . &&
  fail "the save left files behind: $(ls -A "$work/board")"
# Whatever Windows kept of the old image goes at the next start (a run with
# nothing to do: both bulletins are NONE).
GTPATH='C:\GT' ZAM_DRIVE_C=$(win_path "$work/board") wine_run "$program" >"$work/run.out" 2>&1 ||
  fail "the saved program does not run: $(cat "$work/run.out")"
grep -qF "Nothing To Do" "$work/run.out" || fail "the saved program did not run: $(cat "$work/run.out")"
[ "$(ls -A "$work/board" | tr '\n' ' ')" = "GT zam.exe " ] ||
  fail "the old image was not removed at the next start: $(ls -A "$work/board")"
echo "save into the running zam.exe under Wine: ok"

# A read-only program file: the save is refused and changes nothing.
cp -p "$program" "$work/copy.exe"
chmod a-w "$program"
status=0
wine_run "$build/zamcfg.exe" set "$(win_path "$program")" include_days=20 >/dev/null 2>&1 ||
  status=$?
[ "$status" = 3 ] || fail "a read-only program file gave status $status"
cmp -s "$program" "$work/copy.exe" || fail "a refused save changed the program file"
[ "$(stat -c %Y "$program")" = "$stamp_before" ] || fail "a refused save moved the time"
echo "refused save under Wine: ok"

# The interrupt: the console's cursor shown again and placed below the frame,
# the frame still there, and the status the system gives such an end.
chmod u+w "$program"
rm -f "$work/status"
tmux -L "$socket" kill-server 2>/dev/null || true
# A server of its own: the old one may still be going away.
socket="$socket-interrupt"
tmux -L "$socket" -f /dev/null new-session -d -s editor -x 80 -y 25 \
  "env GTPATH='C:\\GT' ZAM_DRIVE_C='$(win_path "$work/board")' '$zam_wine' '$program' CONFIG; \
   echo \$? >'$work/status'; sleep 60"
wait_for "Zamrite Config"
[ "$(tmux -L "$socket" display -p -t editor '#{cursor_flag}')" = 0 ] ||
  show_screen_and_fail "the editor shows the cursor"
wine_pid=$(ps -o pid= --ppid "$(tmux -L "$socket" display -p -t editor '#{pane_pid}')" | head -n 1)
[ -n "$wine_pid" ] || show_screen_and_fail "no zam.exe process in the pane"
kill -INT "$wine_pid"
for _ in $(seq 1 150); do
  [ -s "$work/status" ] && break
  sleep 0.1
done
# STATUS_CONTROL_C_EXIT (0xC000013A), of which a Unix status keeps 0x3A.
[ "$(cat "$work/status" 2>/dev/null)" = 58 ] ||
  show_screen_and_fail "an interrupt gave status $(cat "$work/status" 2>/dev/null)"
[ "$(tmux -L "$socket" display -p -t editor '#{cursor_flag} #{cursor_x},#{cursor_y}')" = "1 0,24" ] ||
  show_screen_and_fail "the cursor was not given back below the frame"
screen | grep -qF "Zamrite Config" || show_screen_and_fail "the last frame is gone"
echo "interrupt under Wine: console given back: ok"
