#!/usr/bin/env bash
# The Linux and the Windows programs side by side: zamcfg copy between a
# Linux zam and a zam.exe, both ways, with each system's zamcfg (the trailer
# is the same on both); and the same bulletins from both over a large board,
# which zam.exe reads in ranges on several threads.
#   linux_and_windows.sh BUILD_DIR SOURCE_DIR LINUX_BUILD_DIR
set -euo pipefail
build=$1
source_dir=$2
linux_build=$3
source "$source_dir/tests/windows/wine_lib.sh"
if [ ! -x "$linux_build/zam" ] || [ ! -x "$linux_build/zamcfg" ]; then
  echo "no Linux build in $linux_build: skipped"
  exit 0
fi

work=$(mktemp -d /tmp/zam-wine-copy.XXXXXX)
trap 'rm -rf "$work"' EXIT
cp "$build/zam.exe" "$work/zam.exe"
cp "$linux_build/zam" "$work/zam"

# Windows to Linux: settings stored by zamcfg.exe, copied by the Linux zamcfg.
wine_run "$build/zamcfg.exe" set "$(win_path "$work/zam.exe")" include_days=21 \
  'bbs_name=Cross Board' 'ascii_path=C:\BBS\X.TXT' colours=2,3,4,5,6,7,1,0,5,6 >/dev/null
"$linux_build/zamcfg" copy "$work/zam.exe" "$work/zam"
windows_text=$(wine_run "$build/zamcfg.exe" show "$(win_path "$work/zam.exe")" | tr -d '\r')
linux_text=$("$linux_build/zamcfg" show "$work/zam")
[ "$linux_text" = "$windows_text" ] ||
  fail "Linux copy of zam.exe's settings differs: $linux_text / $windows_text"
grep -qxF 'bbs_name=Cross Board' <<<"$linux_text" || fail "settings not stored: $linux_text"

# Linux to Windows: changed by the Linux zamcfg, copied by zamcfg.exe.
"$linux_build/zamcfg" set "$work/zam" include_days=45 sort_order=3
wine_run "$build/zamcfg.exe" copy "$(win_path "$work/zam")" "$(win_path "$work/zam.exe")" \
  >/dev/null
windows_text=$(wine_run "$build/zamcfg.exe" show "$(win_path "$work/zam.exe")" | tr -d '\r')
linux_text=$("$linux_build/zamcfg" show "$work/zam")
[ "$linux_text" = "$windows_text" ] ||
  fail "zam.exe's copy of the Linux settings differs: $windows_text / $linux_text"
grep -qxF 'include_days=45' <<<"$windows_text" || fail "copy lost the change: $windows_text"
# Only the trailer was added: the image before it is untouched.
cmp -n "$(stat -c %s "$build/zam.exe")" "$build/zam.exe" "$work/zam.exe" ||
  fail "the copy changed zam.exe's image"
echo "zamcfg copy between Linux and Windows program files: ok"

# A large board: both programs, on the same day, write the same bytes.
maker=$linux_build/bench/zam_make_user_file
if [ ! -x "$maker" ]; then
  echo "no $maker: the large board's comparison skipped"
  exit 0
fi
for layout in 1 2; do
  board=$work/board$layout
  mkdir -p "$board/GT" "$board/OUT"
  printf '; big board\r\n' >"$board/GT/GT.CNF"
  user_file=USER.CTL
  [ "$layout" = 2 ] && user_file=_USER.CTL
  "$maker" "$layout" "$board/GT/$user_file" --mixed 20000
  # Paths are upper case in the settings, so the files are too.
  "$linux_build/zamcfg" set "$work/zam" "gt_version=$layout" sort_order=6 \
    'ascii_path=C:\OUT\LINUX.ASC' 'ansi_path=C:\OUT\LINUX.ANS'
  "$linux_build/zamcfg" set "$work/zam.exe" "gt_version=$layout" sort_order=6 \
    'ascii_path=C:\OUT\WINDOWS.ASC' 'ansi_path=C:\OUT\WINDOWS.ANS'
  GTPATH='C:\GT' ZAM_DRIVE_C=$board "$work/zam" >/dev/null 2>&1 </dev/null ||
    fail "layout $layout: the Linux zam failed"
  GTPATH='C:\GT' ZAM_DRIVE_C=$(win_path "$board") wine_run "$work/zam.exe" >/dev/null 2>&1 ||
    fail "layout $layout: zam.exe failed"
  for kind in ASC ANS; do
    [ -s "$board/OUT/LINUX.$kind" ] || fail "layout $layout: no Linux $kind bulletin"
    cmp "$board/OUT/LINUX.$kind" "$board/OUT/WINDOWS.$kind" ||
      fail "layout $layout: the $kind bulletins differ"
  done
done
echo "the same bulletins from zam and zam.exe over a large board: ok"
