# Shared by the Wine tests: paths as Wine sees them, and zamcfg under Wine.
# The caller (scripts/windows-check) sets WINEPREFIX and keeps a wineserver.
# shellcheck shell=bash

zam_wine=${ZAM_WINE:-/usr/lib/wine/wine64}
[ -x "$zam_wine" ] || zam_wine=$(command -v wine64 || command -v wine)

# A Unix path as a Windows path on Wine's drive Z:, which is the Unix root.
win_path() {
  local path=$1
  printf 'Z:%s' "${path//\//\\}"
}

# Runs a Windows program with no console: standard input empty, standard
# output and error as given by the caller.
wine_run() {
  "$zam_wine" "$@" </dev/null
}

fail() {
  echo "FAIL: $*" >&2
  exit 1
}
