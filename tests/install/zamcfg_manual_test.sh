#!/usr/bin/env bash
# What zamcfg(1) and the README promise about zamcfg, read as a user reads
# them: the page rendered by groff (lines joined, so that a phrase may cross
# a line break) and the README as it stands.
#   zamcfg_manual_test.sh SOURCE_DIR
set -euo pipefail
source_dir=$1
page=$source_dir/man/zamcfg.1
readme=$source_dir/README.md

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

warnings=$(groff -man -ww -z "$page" 2>&1) || fail "groff failed on $page: $warnings"
[ -z "$warnings" ] || fail "groff warns about $page: $warnings"
text=$(groff -man -Tutf8 -P-cbou "$page" 2>/dev/null | tr -s ' \n' '  ' | sed 's/‐ //g')
readme_text=$(tr -s ' \n' '  ' <"$readme")

has() {
  local where=$1 name=$2 phrase=$3
  grep -qF -- "$phrase" <<<"$where" || fail "$name does not say: $phrase"
}

# The save's two routes: the replacement, and the in-place write with what
# it costs.
grep -qF "never written in place" <<<"$text" && fail "zamcfg(1) still says the file is never written in place"
has "$text" "zamcfg(1)" "The file is written in place instead where that cannot be done: when its folder cannot be written"
has "$text" "zamcfg(1)" "Text file busy"
has "$text" "zamcfg(1)" "it is not all or nothing"

# Which fields take escapes, and that paths do not.
has "$text" "zamcfg(1)" "The text fields, min_access, bbs_name and exclude_levels, take escapes"
has "$text" "zamcfg(1)" "ascii_path=c:\\bbs\\xfer\\new.txt is stored as C:\\BBS\\XFER\\NEW.TXT"
has "$text" "zamcfg(1)" "\\x00, which is refused, naming the field"
has "$readme_text" "README" "The text fields, \`min_access\`, \`bbs_name\` and \`exclude_levels\`, take \`\\xNN\`"

# The backup and its restore.
has "$text" "zamcfg(1)" "zamcfg set /usr/local/bin/zam --from zam-settings.txt"
has "$readme_text" "README" "zamcfg set /usr/local/bin/zam --from zam-settings.txt"

# The editor drops what code page 437 lacks; zamcfg refuses it.
has "$text" "zamcfg(1)" "it drops such a character as it is typed"

# The eight sort orders, as the editor names them, numbered.
orders=("Ascending By User's Last Name" "Descending By User's Last Name"
  "Ascending By User's First Name" "Descending By User's First Name"
  "Ascending By User's First Call" "Descending By User's First Call"
  "Ascending By # Of Calls" "Descending By # Of Calls")
for i in "${!orders[@]}"; do
  has "$text" "zamcfg(1)" "$((i + 1)) ${orders[$i]}"
  has "$readme_text" "README" "| $((i + 1)) | ${orders[$i]} |"
done
echo "zamcfg(1) and the README on zamcfg: ok"
