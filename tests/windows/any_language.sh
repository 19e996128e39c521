#!/usr/bin/env bash
# zam.exe and zamcfg.exe with text that is not ASCII, under Wine, whose ANSI
# code page here is 1252 as on a Western Windows: arguments, environment and
# folder names in UTF-8; zamcfg's text on a console; stderr lines in one
# encoding; a path past MAX_PATH; the path of a failed bulletin named once; a
# network GTPATH shown alike on both streams; and the image a save left aside
# removed at every start.
#   any_language.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$1
source_dir=$2
source "$source_dir/tests/windows/wine_lib.sh"

work=$(mktemp -d /tmp/zam-wine-language.XXXXXX)
socket="zam-wine-language-$$"
cleanup() {
  tmux -L "$socket" kill-server 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# A board whose GT home lies in a folder named Böard, and zam.exe in ZAMÜ;
# the other checks use a board and a program in ASCII names, set up with
# ASCII arguments, so that each fails for its own reason alone.
board=$work/Böard
mkdir -p "$board/GT" "$board/BBS" "$work/ZAMÜ" "$work/plain/GT" "$work/plain/BBS"
printf '; board\r\n' >"$board/GT/GT.CNF"
: >"$board/GT/USER.CTL"
cp "$board/GT/GT.CNF" "$board/GT/USER.CTL" "$work/plain/GT/"
program=$work/ZAMÜ/zam.exe
cp "$build/zam.exe" "$program"
plain=$work/plain/zam.exe
cp "$build/zam.exe" "$plain"
wine_run "$build/zamcfg.exe" set "$(win_path "$plain")" 'ascii_path=C:\BBS\NEW.TXT' ansi_path=NONE \
  >/dev/null || fail "zamcfg set on $plain failed"

# Arguments: a value and a folder name in UTF-8.
wine_run "$build/zamcfg.exe" set "$(win_path "$program")" 'bbs_name=Café' \
  'ascii_path=C:\BBS\NEW.TXT' ansi_path=NONE >"$work/out" 2>"$work/err" ||
  fail "zamcfg set in ZAMÜ with bbs_name=Café: $(cat "$work/err")"
shown=$(wine_run "$build/zamcfg.exe" show "$(win_path "$program")" | tr -d '\r')
grep -qxF 'bbs_name=Café' <<<"$shown" || fail "show after set bbs_name=Café: $shown"
# bbs_name is at offset 3 of the record, the last 177 bytes.
[ "$(tail -c 177 "$program" | head -c 8 | tail -c 5 | od -An -tx1 | tr -d ' \n')" = 4361668200 ] ||
  fail "bbs_name not stored as code page 437 Caf\\x82"
echo "arguments in UTF-8 (Café, a folder ZAMÜ): ok"

# The environment: GTPATH through the folder Böard.
status=0
GTPATH="$(win_path "$board/GT")" ZAM_DRIVE_C="$(win_path "$board")" wine_run "$program" \
  >"$work/out" 2>"$work/err" || status=$?
[ "$status" = 0 ] || fail "GTPATH through Böard: exit status $status: $(cat "$work/err")"
grep -qF 'bulletins written: C:\BBS\NEW.TXT' "$work/err" || fail "GTPATH through Böard: $(cat "$work/err")"
[ -f "$board/BBS/NEW.TXT" ] || fail "GTPATH through Böard: no bulletin"
echo "environment in UTF-8 (GTPATH through Böard): ok"

# One rule of length for every file: a home whose GT.CNF path has 258
# characters, and so a user file path of 261.
deep=$work/long
while [ ${#deep} -lt 200 ]; do deep=$deep/dddddddddddddddddddd; done
home=$(win_path "$deep")
while [ $((${#home} + 3 + 7)) -lt 258 ]; do
  deep=${deep}x
  home=$(win_path "$deep")
done
mkdir -p "$deep/GT"
cp "$board/GT/GT.CNF" "$board/GT/USER.CTL" "$deep/GT/"
status=0
GTPATH="$home\\GT" ZAM_DRIVE_C="$(win_path "$work/plain")" wine_run "$plain" \
  >"$work/out" 2>"$work/err" || status=$?
[ "$status" = 0 ] || fail "user file path of $((${#home} + 3 + 9)) characters: exit status $status: $(cat "$work/err")"
echo "a GT home whose user file path has $((${#home} + 3 + 9)) characters: ok"

# stderr in one encoding: a bulletin path from the settings (code page 437)
# beside what the system says (UTF-8), as UTF-8 throughout; and the path
# named once where the DOS path is the host path.  The É (0x90) is put into
# the stored path by hand, after ascii_path's "Q:\BBS\CAF".
wine_run "$build/zamcfg.exe" set "$(win_path "$plain")" 'ascii_path=Q:\BBS\CAFX.TXT' >/dev/null
printf '\x90' | dd of="$plain" bs=1 seek=$(($(stat -c %s "$plain") - 177 + 40 + 10)) conv=notrunc \
  status=none
GTPATH="$(win_path "$work/plain/GT")" wine_run "$plain" >"$work/out" 2>"$work/err" || true
tr -d '\r' <"$work/err" >"$work/err.lf"
iconv -f UTF-8 -t UTF-8 "$work/err.lf" >/dev/null 2>&1 || fail "stderr is not UTF-8: $(od -c "$work/err.lf")"
grep -q '^zam: cannot write ASCII bulletin Q:\\BBS\\CAFÉ\.TXT: ' "$work/err.lf" ||
  fail "the failed bulletin's line: $(cat "$work/err.lf")"
grep -qF 'CAFÉ.TXT (' "$work/err.lf" && fail "the path named twice: $(cat "$work/err.lf")"
echo "stderr in UTF-8, a failed bulletin's path named once: ok"

# A network GTPATH: the same path on the screen and on stderr.
GTPATH='\\NOSUCHSERVER\BBS\GT' wine_run "$plain" >"$work/out" 2>"$work/err" || true
grep -qF 'Unable To Open \\NOSUCHSERVER\BBS\GT\GT.CNF' "$work/out" ||
  fail "the screen's network path: $(tr -d '\r' <"$work/out" | grep -a Unable)"
grep -q '^zam: \\\\NOSUCHSERVER\\BBS\\GT\\GT\.CNF: ' "$work/err" ||
  fail "stderr's network path: $(cat "$work/err")"
echo "a network GTPATH shown alike on the screen and on stderr: ok"

# What a save left aside goes at every start, --help and --version included.
for arg in --help --version; do
  : >"$plain.12345.old"
  wine_run "$plain" "$arg" >/dev/null 2>&1 || fail "zam.exe $arg failed"
  [ ! -e "$plain.12345.old" ] || fail "zam.exe $arg left the old image beside it"
done
echo "the old image removed by --help and --version: ok"

# A console is given UTF-8 text as the characters it stands for, on both
# streams.
wine_run "$build/zamcfg.exe" set "$(win_path "$plain")" 'bbs_name=Caf\x82' >/dev/null
tmux -u -L "$socket" -f /dev/null new-session -d -s console -x 80 -y 25 \
  "'$zam_wine' '$build/zamcfg.exe' show '$(win_path "$plain")'; \
   '$zam_wine' '$build/zamcfg.exe' show 'Z:\\nosuch\\Zoë'; \
   echo done >'$work/done'; sleep 60"
for _ in $(seq 1 150); do
  [ -e "$work/done" ] && break
  sleep 0.1
done
sleep 0.3
screen=$(tmux -u -L "$socket" capture-pane -p -t console)
grep -qxF 'bbs_name=Café' <<<"$screen" || fail "the console shows: $screen"
grep -qxF 'zamcfg: Z:\nosuch\Zoë: No such file or directory' <<<"$screen" ||
  fail "the console shows on stderr: $screen"
echo "UTF-8 text on a console: ok"

# The backup and its restore through a file that Windows wrote: CR LF line
# ends from the redirection, and text that is not ASCII in a path and a name.
wine_run "$build/zamcfg.exe" show "$(win_path "$plain")" >"$work/saved" ||
  fail "zamcfg show for the backup failed"
grep -q $'\r$' "$work/saved" || fail "the backup has no CR LF line ends: $(od -c "$work/saved" | head -3)"
fresh=$work/plain/fresh.exe
cp "$build/zam.exe" "$fresh"
wine_run "$build/zamcfg.exe" set "$(win_path "$fresh")" --from "$(win_path "$work/saved")" \
  >/dev/null 2>"$work/err" || fail "zamcfg set --from the backup: $(cat "$work/err")"
cmp <(tail -c 177 "$plain") <(tail -c 177 "$fresh") || fail "the restored settings differ"
echo "settings kept with show and put back with set --from: ok"
