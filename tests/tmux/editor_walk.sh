# The editor walk: one visit to the configuration editor, its keys and what the screen must show
# after each, written once for the two consoles that run it: zam in tmux
# (tests/tmux/editor_visit.sh) and zam.exe through the Windows console backend under Wine in tmux
# (tests/windows/editor_walk.sh).
#
# The caller sets walk_socket and walk_session (the tmux server and session the editor runs in)
# and starts the program there.  Every wait is for what the screen shows, bounded by
# walk_wait_s seconds, and a failure shows the screen.
# shellcheck shell=bash

walk_wait_s=${walk_wait_s:-15}

walk_screen() {
  tmux -L "$walk_socket" capture-pane -p -t "$walk_session"
}

walk_fail() {
  echo "FAIL: $*" >&2
  echo "---- screen" >&2
  walk_screen >&2 2>/dev/null || true
  exit 1
}

walk_keys() {
  tmux -L "$walk_socket" send-keys -t "$walk_session" "$@"
}

# walk_until DESCRIPTION COMMAND...: runs the command until it succeeds; fails after walk_wait_s.
walk_until() {
  local what=$1
  shift
  local tries=$((walk_wait_s * 20))
  while [ "$tries" -gt 0 ]; do
    "$@" && return 0
    tries=$((tries - 1))
    sleep 0.05
  done
  walk_fail "$what"
}

walk_shows() {
  walk_screen | grep -qF -- "$1"
}

walk_lacks() {
  ! walk_shows "$1"
}

walk_wait_for() {
  walk_until "never saw: $1" walk_shows "$1"
}

walk_wait_gone() {
  walk_until "still showing: $1" walk_lacks "$1"
}

# The colour editor preview's title line from "New Users" to the board name, with its colours as
# tmux re-encodes them.  (Blank cells further on may carry any text colour, which shows nothing.)
walk_colour_row() {
  tmux -L "$walk_socket" capture-pane -e -p -t "$walk_session" -S 6 -E 6 |
    grep -o 'New Users Joining.*The Unknown BBS' || true
}

walk_colour_row_is() {
  [ "$(walk_colour_row)" = "$1" ]
}

walk_colour_row_is_not() {
  local row
  row=$(walk_colour_row)
  [ -n "$row" ] && [ "$row" != "$1" ]
}

# From the main screen back to the main screen: the days typed, the board's name typed, an ASCII
# path refused and then accepted, the colour editor's F2 and Alt+R, and the sort picker's entry 5.
walk_main_screen() {
  walk_wait_for "Zamrite Config"
  walk_keys 1
  walk_wait_for "Days To Consider As New User"
  walk_keys 1 4 Enter
  walk_wait_for "Include Days:  14 "

  walk_keys 3
  walk_wait_for "Enter The Name Of Your BBS"
  walk_keys -l "The Board"
  walk_keys Enter
  walk_wait_for "Your BBS Name: The Board"

  walk_keys 4
  walk_wait_for "Enter The Path And Name Of Your"
  walk_keys -l 'C:NEW.TXT'
  walk_keys Enter
  walk_wait_for "Full Path And Filename Required"
  walk_keys Space
  walk_wait_gone "Full Path And Filename Required"
  walk_keys -l 'c:\bbs\new.txt'
  walk_keys Enter
  walk_wait_for 'ASCII Bulletin C:\BBS\NEW.TXT'

  walk_keys 6
  walk_wait_for "Use F1 thru F10 to change Colors"
  walk_until "the colour preview's title line never appeared" walk_colour_row_is_not ""
  local before
  before=$(walk_colour_row)
  walk_keys F2
  walk_until "F2 did not change the board name's colour" walk_colour_row_is_not "$before"
  walk_keys M-r
  walk_until "Alt+R did not restore the colours" walk_colour_row_is "$before"
  walk_keys Escape
  walk_wait_for "Zamrite Config"

  walk_keys B
  walk_wait_for "ZAM Sort Options"
  walk_keys Down Down Down Down Down Up Enter
  walk_wait_for "Sort Users By:  Ascending By User's First Call"
}

# What `zamcfg show` prints of the settings that walk_main_screen stored, a line each.
walk_stored_settings=(
  'include_days=14'
  'bbs_name=The Board'
  'ascii_path=C:\BBS\NEW.TXT'
  'sort_order=5'
  'colours=1,14,4,15,0,9,0,0,7,3'
)

# walk_check_settings SHOW_OUTPUT: the settings after walk_main_screen and S.
walk_check_settings() {
  local line
  for line in "${walk_stored_settings[@]}"; do
    grep -qxF -- "$line" <<<"$1" || walk_fail "stored settings lack $line: $1"
  done
}

walk_has_status() {
  [ -s "$1" ]
}

# walk_save STATUS_FILE: S, then the editor's end: the status the caller's pane wrote to the file
# is 0, and the farewell is on the screen.
walk_save() {
  walk_keys S
  walk_until "the editor did not end" walk_has_status "$1"
  [ "$(cat "$1")" = 0 ] || walk_fail "exit status $(cat "$1")"
  walk_wait_for "Thank you for Using ZAM 2.00"
}
