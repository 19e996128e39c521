#!/usr/bin/env bash
# A release package as a sysop gets it: unpacked into a clean folder, it holds
# what it should, its programs print the version of the first NEWS entry, and
# they run the demo board (the Windows ones under Wine, with their nightly
# batch file as the Task Scheduler would start it).
# Usage: package_test.sh linux|windows PACKAGE SOURCE_DIR MAKE_USER_FILE
# (MAKE_USER_FILE: the Linux build's zam_make_user_file).  For windows, the
# caller sets up Wine (scripts/windows-check).  Exit 0 passed, 1 failed.
set -euo pipefail
kind=${1:?usage: package_test.sh linux|windows PACKAGE SOURCE_DIR MAKE_USER_FILE}
package=$(realpath "${2:?}")
source_dir=$(realpath "${3:?}")
maker=$(realpath "${4:?}")
source "$source_dir/tests/windows/wine_lib.sh"

work=$(mktemp -d /tmp/zam-package.XXXXXX)
trap 'rm -rf "$work"' EXIT
unpacked=$work/unpacked
mkdir "$unpacked"
version=$(sed -n 's/^\([0-9][0-9.]*\) (.*)$/\1/p' "$source_dir/NEWS" | head -1)
[ -n "$version" ] || fail "NEWS has no entry"
name=$(basename "$package")
case $name in
  zamrite-"$version"-*) ;;
  *) fail "$name is not a package of version $version, the first NEWS entry" ;;
esac

# The demo board, as scripts/demo makes it: its user file dated from today.
board=$work/board
mkdir -p "$board/GT" "$board/BBS"
cp "$source_dir/demo/GT/GT.CNF" "$board/GT/GT.CNF"
"$maker" 2 "$board/GT/_USER.CTL" --list "$source_dir/demo/users.txt" >/dev/null
settings=(gt_version=2 include_days=30 'bbs_name=The Demo Board' 'ascii_path=C:\BBS\NEWUSERS.TXT'
  'ansi_path=C:\BBS\NEWUSERS.ANS')

# The files of the package, sorted, relative to its one top folder.
listing() {
  (cd "$unpacked"/zamrite-"$version"-* && find . -type f | sed 's|^\./||' | sort | tr '\n' ' ')
}

# Both bulletins list the demo's newest user, and the log's last line says so.
check_bulletins() {
  local log=$1
  grep -q 'JOHN VAN DYKE' "$board/BBS/NEWUSERS.TXT" || fail "the ASCII bulletin lacks the demo's users"
  grep -q 'JOHN VAN DYKE' "$board/BBS/NEWUSERS.ANS" || fail "the ANSI bulletin lacks the demo's users"
  tail -n 1 "$log" | tr -d '\r' |
    grep -qE 'exit code 0: [1-9][0-9]* users listed; bulletins written: C:\\BBS\\NEWUSERS\.TXT, C:\\BBS\\NEWUSERS\.ANS$' ||
    fail "the run's summary: $(cat "$log")"
}

if [ "$kind" = linux ]; then
  tar -C "$unpacked" -xzf "$package"
  expected="usr/local/bin/zam usr/local/bin/zamcfg usr/local/share/doc/zamrite/LICENSE \
usr/local/share/doc/zamrite/NEWS usr/local/share/doc/zamrite/README.md \
usr/local/share/doc/zamrite/zam.crontab usr/local/share/doc/zamrite/zam.logrotate \
usr/local/share/doc/zamrite/zam.service usr/local/share/doc/zamrite/zam.timer \
usr/local/share/man/man1/zam.1 usr/local/share/man/man1/zamcfg.1 "
  [ "$(listing)" = "$expected" ] || fail "the package holds: $(listing)"
  bin=$(echo "$unpacked"/zamrite-"$version"-*/usr/local/bin)
  [ "$("$bin/zam" --version | cut -d' ' -f1-2)" = "zam $version" ] || fail "zam --version"
  [ "$("$bin/zamcfg" --version | cut -d' ' -f1-2)" = "zamcfg $version" ] || fail "zamcfg --version"
  "$bin/zamcfg" set "$bin/zam" "${settings[@]}" >/dev/null || fail "zamcfg set"
  ZAM_DRIVE_C=$board GTPATH='C:\GT' "$bin/zam" -q 2>"$work/log" || fail "zam: $(cat "$work/log")"
  check_bulletins "$work/log"
  echo "Linux package $name: ok"
  exit 0
fi

[ "$kind" = windows ] || fail "unknown kind $kind"
unzip -q "$package" -d "$unpacked"
expected="LICENSE.txt NEWS.txt NIGHTLY.BAT README.txt zam.exe zam.txt zamcfg.exe zamcfg.txt "
[ "$(listing)" = "$expected" ] || fail "the package holds: $(listing)"
folder=$(echo "$unpacked"/zamrite-"$version"-*)
for text in LICENSE.txt NEWS.txt NIGHTLY.BAT README.txt zam.txt zamcfg.txt; do
  if grep -q $'[^\r]$\|^$' "$folder/$text"; then
    fail "$text has a line that does not end CR LF"
  fi
done
for program in zam.exe zamcfg.exe; do
  if x86_64-w64-mingw32-objdump -h "$folder/$program" | grep -q '\.debug'; then
    fail "$program is not stripped"
  fi
done
grep -qx $'CHCP 65001 >NUL\r' "$folder/NIGHTLY.BAT" || fail "NIGHTLY.BAT does not set code page 65001"
schtasks='schtasks /Create /TN "Zamrite nightly" /TR C:\ZAM\NIGHTLY.BAT /SC DAILY /ST 03:10'
grep -qF "$schtasks" "$folder/NIGHTLY.BAT" || fail "NIGHTLY.BAT lacks the schtasks line"
grep -qF "$schtasks" "$folder/README.txt" || fail "README.txt lacks the schtasks line"
if grep -q '^\.[A-Z][A-Z] \|\\f[BIR]' "$folder/zam.txt" "$folder/zamcfg.txt"; then
  fail "a manual holds troff requests"
fi
grep -q '^NAME' "$folder/zam.txt" || fail "zam.txt is not the manual"
[ "$(wine_run "$folder/zam.exe" --version | tr -d '\r' | cut -d' ' -f1-2)" = "zam $version" ] ||
  fail "zam.exe --version"
[ "$(wine_run "$folder/zamcfg.exe" --version | tr -d '\r' | cut -d' ' -f1-2)" = "zamcfg $version" ] ||
  fail "zamcfg.exe --version"
wine_run "$folder/zamcfg.exe" set "$(win_path "$folder/zam.exe")" "${settings[@]}" >/dev/null ||
  fail "zamcfg.exe set"
# NIGHTLY.BAT as it comes, but for where the package and the board are.
sed -e "s|C:\\\\ZAM\\\\|$(win_path "$folder/" | sed 's|\\|\\\\|g')|g" \
  -e "s|^SET GTPATH=.*|SET GTPATH=$(win_path "$board/GT" | sed 's|\\|\\\\|g')\r|" \
  "$folder/NIGHTLY.BAT" >"$folder/TONIGHT.BAT"
# The board's drive C: is a folder here; the batch file passes it on.
(cd "$folder" && ZAM_DRIVE_C=$(win_path "$board") wine_run cmd /c TONIGHT.BAT) >"$work/out" 2>&1 || fail "NIGHTLY.BAT: $(cat "$work/out")"
[ -f "$folder/ZAM.LOG" ] || fail "NIGHTLY.BAT wrote no ZAM.LOG: $(cat "$work/out")"
check_bulletins "$folder/ZAM.LOG"
echo "Windows package $name: ok"
