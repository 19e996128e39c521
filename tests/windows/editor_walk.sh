#!/usr/bin/env bash
# zam.exe's configuration editor through the Windows console backend, under
# Wine inside tmux at 80x25: the first-run notice, the editor walk of
# tests/tmux/editor_walk.sh (the same keys and checks as on Linux), the D
# key's command interpreter with its PROMPT, and S, which saves into the
# running zam.exe.  The screen is read with capture-pane, the stored settings
# with zamcfg.exe.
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

source "$source_dir/tests/tmux/editor_walk.sh"

work=$(mktemp -d /tmp/zam-wine-editor.XXXXXX)
walk_socket="zam-wine-editor-$$"
walk_session=editor
cleanup() {
  tmux -L "$walk_socket" kill-server 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

mkdir "$work/board" "$work/board/GT"
printf 'XX=1\r\n' >"$work/board/GT/GT.CNF"
: >"$work/board/GT/USER.CTL"
program=$work/board/zam.exe
cp "$build/zam.exe" "$program"
touch -d '2020-01-02 03:04:05' "$program"
stamp_before=$(stat -c %Y "$program")

tmux -L "$walk_socket" -f /dev/null new-session -d -s "$walk_session" -x 80 -y 25 \
  "env GTPATH='C:\\GT' ZAM_DRIVE_C='$(win_path "$work/board")' PROMPT='OWN\$g' \
   ZAM_PROMPT_PROBE_FILE='$(win_path "$work/prompt")' \
   '$zam_wine' '$build/tests/windows/prompt_probe.exe' '$(win_path "$program")'; \
   echo \$? >'$work/status'; sleep 60"

# No stored settings yet: the notice, then the editor.
walk_wait_for "An Error Has Occured Reading"
walk_wait_for "Please Press Enter For Config Mode"
walk_shows "Zamrite" || walk_fail "no title on the notice"
walk_keys Enter
walk_wait_for "1. Include Days:  30 "
walk_main_screen

# The D key: COMSPEC, here a probe that records the PROMPT it inherited
# (the reminder, then the operator's own prompt) and ends; the editor comes
# back with the change not yet saved still in place.
walk_keys D
walk_until "the shell never wrote its PROMPT" walk_has_status "$work/prompt"
[ "$(cat "$work/prompt")" = 'EXIT Returns To ZAM$_OWN$g' ] ||
  walk_fail "the shell's PROMPT was: $(cat "$work/prompt")"
walk_wait_for "Zamrite Config"
walk_wait_for "Include Days:  14 "

# The last frame stays on the console.
walk_save "$work/status"
echo "editor walk under Wine in tmux: ok"

# The save went into the running zam.exe.
walk_check_settings "$(wine_run "$build/zamcfg.exe" show "$(win_path "$program")" | tr -d '\r')"
[ "$(stat -c %Y "$program")" = "$stamp_before" ] || fail "the save moved the program's time"
[ "$(stat -c %s "$program")" = "$(($(stat -c %s "$build/zam.exe") + 185))" ] ||
  fail "the save did not append one trailer"
# Windows (and Wine) refuse to replace or delete a running program file: the
# old image was renamed aside, and nothing else is left beside it.
ls -A "$work/board" | grep -qx 'zam\.exe\.[0-9]*\.old' ||
  fail "no old image renamed aside: $(ls -A "$work/board")"
ls -A "$work/board" | grep -v -x -e GT -e zam.exe -e 'zam\.exe\.[0-9]*\.old' | grep -q . &&
  fail "the save left files behind: $(ls -A "$work/board")"
# Whatever Windows kept of the old image goes at the next start (a run that
# writes the ASCII bulletin the walk named; the ANSI one is NONE).
mkdir "$work/board/BBS"
GTPATH='C:\GT' ZAM_DRIVE_C=$(win_path "$work/board") wine_run "$program" >"$work/run.out" 2>&1 ||
  fail "the saved program does not run: $(cat "$work/run.out")"
[ -s "$work/board/BBS/NEW.TXT" ] || fail "the saved program wrote no bulletin: $(cat "$work/run.out")"
[ "$(ls -A "$work/board" | tr '\n' ' ')" = "BBS GT zam.exe " ] ||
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
tmux -L "$walk_socket" kill-server 2>/dev/null || true
# A server of its own: the old one may still be going away.
walk_socket="$walk_socket-interrupt"
tmux -L "$walk_socket" -f /dev/null new-session -d -s "$walk_session" -x 80 -y 25 \
  "env GTPATH='C:\\GT' ZAM_DRIVE_C='$(win_path "$work/board")' '$zam_wine' '$program' CONFIG; \
   echo \$? >'$work/status'; sleep 60"
walk_wait_for "Zamrite Config"
[ "$(tmux -L "$walk_socket" display -p -t "$walk_session" '#{cursor_flag}')" = 0 ] ||
  walk_fail "the editor shows the cursor"
wine_pid=$(ps -o pid= --ppid "$(tmux -L "$walk_socket" display -p -t "$walk_session" '#{pane_pid}')" | head -n 1)
[ -n "$wine_pid" ] || walk_fail "no zam.exe process in the pane"
kill -INT "$wine_pid"
walk_until "the interrupt did not end the editor" walk_has_status "$work/status"
# STATUS_CONTROL_C_EXIT (0xC000013A), of which a Unix status keeps 0x3A.
[ "$(cat "$work/status" 2>/dev/null)" = 58 ] ||
  walk_fail "an interrupt gave status $(cat "$work/status" 2>/dev/null)"
[ "$(tmux -L "$walk_socket" display -p -t "$walk_session" '#{cursor_flag} #{cursor_x},#{cursor_y}')" = "1 0,24" ] ||
  walk_fail "the cursor was not given back below the frame"
walk_shows "Zamrite Config" || walk_fail "the last frame is gone"
echo "interrupt under Wine: console given back: ok"
