# Shared by the project's scripts: installs what the build and the tests need.
# shellcheck shell=bash

zam_packages=(cmake g++ make libgtest-dev libvterm-dev tmux libbenchmark-dev clang libclang-rt-14-dev
  groff g++-mingw-w64-x86-64-posix wine64 faketime clang-format clang-tidy
  tidy python3 python3-html5lib jq strace logrotate systemd unzip
  libansilove-dev libpng-dev chromium poppler-utils python3-pyte less llvm)
# What scripts/check --quick needs: the build, the unit tests and the format check.
zam_quick_packages=(cmake g++ make libgtest-dev libvterm-dev clang-format libansilove-dev libpng-dev
  tidy python3-html5lib jq)

# zam_install_packages [PACKAGE...]: installs those of the packages that are missing (by default
# every one that the build and the tests need).
zam_install_packages() {
  local wanted=("$@")
  [ ${#wanted[@]} -gt 0 ] || wanted=("${zam_packages[@]}")
  local missing=()
  local p
  for p in "${wanted[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
      missing+=("$p")
    fi
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ "$(id -u)" -eq 0 ] && command -v apt-get >/dev/null; then
    echo "Installing: ${missing[*]}"
    apt-get update -qq || true
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >/dev/null
  else
    echo "Missing Debian packages: ${missing[*]}" >&2
    echo "Install them with: sudo apt-get install ${missing[*]}" >&2
    return 1
  fi
}

zam_jobs() {
  nproc 2>/dev/null || echo 2
}

# Configures and builds into $1 (default build) with extra cmake arguments.
zam_build() {
  local dir=${1:-build}
  shift || true
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
  cmake --build "$dir" -j "$(zam_jobs)"
}

# Check stages.  A check runs each stage with zam_stage; zam_summary then prints one line,
# "N passed, N failed", counted over every stage.  A stage that runs several checks of its own
# (ctest) reports their numbers with zam_count; any other stage counts as one check.
zam_counts_dir=""
zam_stage_number=0

# zam_stage NAME COMMAND [ARG...]: runs the command in a subshell with errexit on.  A failing
# stage is counted and reported; the stages after it still run.
zam_stage() {
  local name=$1
  shift
  # scripts/check --only REGEX: the stages whose names the pattern does not find are left out.
  if [ -n "${zam_only_stages:-}" ] && ! grep -qE -- "$zam_only_stages" <<<"$name"; then
    return 0
  fi
  [ -n "$zam_counts_dir" ] || zam_counts_dir=$(mktemp -d /tmp/zam-check-counts.XXXXXX)
  zam_stage_number=$((zam_stage_number + 1))
  local counts="$zam_counts_dir/$zam_stage_number"
  local start=$SECONDS status=0
  echo "== $name"
  set +e
  (
    set -e
    export ZAM_STAGE_COUNTS=$counts
    "$@"
  )
  status=$?
  set -e
  if [ ! -s "$counts" ]; then
    if [ "$status" -eq 0 ]; then echo "1 0" >"$counts"; else echo "0 1" >"$counts"; fi
  elif [ "$status" -ne 0 ] && [ "$(cut -d' ' -f2 "$counts")" -eq 0 ]; then
    # It counted its checks as passed and then failed all the same.
    echo "$(cut -d' ' -f1 "$counts") 1" >"$counts"
  fi
  local result=passed
  [ "$status" -eq 0 ] || result="FAILED (exit status $status)"
  echo "== $name: $result, $((SECONDS - start)) s"
}

# zam_count PASSED FAILED: inside a stage, the number of its checks that passed and failed.
zam_count() {
  echo "$1 $2" >"${ZAM_STAGE_COUNTS:?zam_count outside a stage}"
}

# zam_ctest DIR [ARG...]: ctest over a build directory, its tests counted.
zam_ctest() {
  local dir=$1
  shift
  local log status=0 total failed
  log=$(mktemp /tmp/zam-ctest.XXXXXX)
  ctest --test-dir "$dir" --output-on-failure -j "$(zam_jobs)" "$@" 2>&1 | tee "$log" ||
    status=$?
  total=$(sed -n 's/.* tests failed out of \([0-9]*\).*/\1/p' "$log" | tail -1)
  failed=$(sed -n 's/.*tests passed, \([0-9]*\) tests failed out of.*/\1/p' "$log" | tail -1)
  rm -f "$log"
  if [ -n "$total" ] && [ -n "$failed" ]; then
    zam_count "$((total - failed))" "$failed"
  fi
  return "$status"
}

# zam_summary: prints "N passed, N failed" over every stage run so far; fails when any failed.
zam_summary() {
  local passed=0 failed=0 p f file
  for file in "$zam_counts_dir"/*; do
    [ -f "$file" ] || continue
    read -r p f <"$file"
    passed=$((passed + p))
    failed=$((failed + f))
  done
  rm -rf "$zam_counts_dir"
  echo "$passed passed, $failed failed"
  [ "$failed" -eq 0 ]
}
