#!/usr/bin/env bash
# zamcfg copy between a Linux zam and a zam.exe, both ways, with each
# system's zamcfg: the trailer is the same on both.
#   cross_copy.sh BUILD_DIR SOURCE_DIR LINUX_BUILD_DIR
set -euo pipefail
build=$1
source_dir=$2
linux_build=$3
source "$source_dir/tests/windows/wine_lib.sh"
if [ ! -x "$linux_build/zam" ] || [ ! -x "$linux_build/zamcfg" ]; then
  echo "no Linux build in $linux_build: cross copy skipped"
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
