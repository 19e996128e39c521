# Shared by the project's scripts: installs what the build and the tests need.
# shellcheck shell=bash

zam_packages=(cmake g++ make libgtest-dev libvterm-dev tmux libbenchmark-dev clang libclang-rt-14-dev
  g++-mingw-w64-x86-64-posix wine64 faketime)

zam_install_packages() {
  local missing=()
  local p
  for p in "${zam_packages[@]}"; do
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
