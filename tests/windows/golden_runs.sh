#!/usr/bin/env bash
# The golden boards' bulletin runs with the real zam.exe under Wine, headless,
# compared byte for byte with the same golden files as the Linux tests.  The
# date is pinned with faketime, as the Linux tests pin their clock.
#   golden_runs.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$1
source_dir=$2
source "$source_dir/tests/windows/wine_lib.sh"
data=$source_dir/tests/data

work=$(mktemp -d /tmp/zam-wine-golden.XXXXXX)
trap 'rm -rf "$work"' EXIT

# case  layout  today  zamcfg settings...
run_case() {
  local name=$1 layout=$2 today=$3
  shift 3
  local board=$work/$name
  mkdir -p "$board/GT" "$board/BBS"
  printf '; test board\r\n' >"$board/GT/GT.CNF"
  if [ "$layout" = 1 ]; then
    cp "$data/user_layout1.ctl" "$board/GT/USER.CTL"
  else
    cp "$data/user_layout2.ctl" "$board/GT/_USER.CTL"
  fi
  cp "$build/zam.exe" "$board/zam.exe"
  wine_run "$build/zamcfg.exe" set "$(win_path "$board/zam.exe")" "gt_version=$layout" \
    'ascii_path=C:\BBS\NEW.ASC' 'ansi_path=C:\BBS\NEW.ANS' "$@" >/dev/null ||
    fail "$name: zamcfg set failed"

  # GT's home by its native drive path on the first board, through the
  # ZAM_DRIVE_C mapping on the others; the bulletins always through it.
  local gtpath='C:\GT'
  [ "$name" = l1_8bit ] && gtpath="$(win_path "$board/GT")"
  local status=0
  GTPATH=$gtpath ZAM_DRIVE_C=$(win_path "$board") NO_FAKE_STAT=1 \
    faketime "$today 12:00:00" "$zam_wine" "$board/zam.exe" </dev/null \
    >"$work/$name.out" 2>"$work/$name.err" || status=$?
  [ "$status" = 0 ] || fail "$name: exit status $status: $(cat "$work/$name.err")"
  grep -q "New Users Added To" "$work/$name.out" || fail "$name: no summary on the screen"
  cmp "$board/BBS/NEW.ASC" "$data/$name.asc" || fail "$name: ASCII bulletin differs"
  cmp "$board/BBS/NEW.ANS" "$data/$name.ans" || fail "$name: ANSI bulletin differs"
  echo "golden run $name under Wine: ok"

  # A bulletin with a second name is rewritten in place, as on Linux, so that
  # both names show the new text.
  if [ "$name" = l1_8bit ]; then
    printf 'old\r\n' >"$board/BBS/NEW.ASC"
    ln "$board/BBS/NEW.ASC" "$board/LINKED.ASC"
    GTPATH=$gtpath ZAM_DRIVE_C=$(win_path "$board") NO_FAKE_STAT=1 \
      faketime "$today 12:00:00" "$zam_wine" "$board/zam.exe" </dev/null >/dev/null 2>&1 ||
      fail "$name: the run over a linked bulletin failed"
    cmp "$board/LINKED.ASC" "$data/$name.asc" || fail "$name: the bulletin's other name kept the old text"
    [ "$(stat -c %i "$board/BBS/NEW.ASC")" = "$(stat -c %i "$board/LINKED.ASC")" ] ||
      fail "$name: the bulletin's names were split"
    echo "linked bulletin rewritten in place under Wine: ok"
  fi
}

run_case l1_8bit 1 2024-03-15
run_case l1_7bit_noclear 1 2024-03-15 ascii_bits=7 clear_screen=N sort_order=7 \
  exclude_levels=XQ 'bbs_name=The Zamrite Test Board' colours=12,15,2,11,14,13,15,8,1,0
run_case l2_8bit 2 2024-11-15 sort_order=5 include_days=60 exclude_levels=none \
  'bbs_name=Night Owl BBS'
# The Linux case stores a lower-case 'y', which zamcfg does not take; any
# value but 'Y' means no clear, and N is one.
run_case l2_7bit_longtitle 2 2024-11-15 ascii_bits=7 clear_screen=N sort_order=4 \
  include_days=100 exclude_levels=X 'bbs_name=The Longest Board Name Of Them All!' \
  colours=5,10,6,7,1,2,3,4,5,6
