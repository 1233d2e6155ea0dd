#!/usr/bin/env bash
# Installs, with apt-get, the Debian packages that a task needs and that this
# machine lacks; does nothing when all are there. Not run as root, it asks
# sudo; without sudo or apt-get it names what is missing and fails.
#   scripts/install-deps.sh [build|test|dos|windows|package|fuse]...   (default: test)
#     build    what building the programs needs (CMake, Ninja, g++, gzip)
#     test     the build's, and what the tests need (GoogleTest, Google
#              Benchmark, faketime, zsh, tmux, man-db, ...)
#     dos      the test packages, and the DOS build and its suite under DOSBox
#     windows  the test packages, and the Windows build and its tests under Wine
#     package  the test packages, and what checking the Debian package needs
#     fuse     the build's, and the file systems, SSH and Samba servers of scripts/test-fuse.sh
set -euo pipefail
buildPackages=(cmake ninja-build g++ gzip)
testPackages=("${buildPackages[@]}" libgtest-dev libgmock-dev libbenchmark-dev faketime zsh tmux
              man-db groff-base acl dpkg-dev file)
declare -A groups=(
  [build]="${buildPackages[*]}"
  [test]="${testPackages[*]}"
  [dos]="${testPackages[*]} g++-multilib dosbox mtools dosfstools zip unzip"
  [windows]="${testPackages[*]} g++-mingw-w64-x86-64-posix wine wine64 googletest"
  [package]="${testPackages[*]} lintian strace"
  [fuse]="${buildPackages[*]} fuse3 bindfs unionfs-fuse exfat-fuse exfatprogs ntfs-3g sshfs
          openssh-server openssh-client util-linux attr mergerfs fuse-overlayfs fuse2fs
          e2fsprogs samba smbnetfs iproute2"
)
[ $# -gt 0 ] || set -- test
wanted=()
for group in "$@"; do
  [ -n "${groups[$group]-}" ] || { echo "install-deps.sh: no such set of packages: $group" >&2; exit 2; }
  read -r -a packages <<<"${groups[$group]}"
  wanted+=("${packages[@]}")
done
missing=()
for package in "${wanted[@]}"; do
  [[ " ${missing[*]} " == *" $package "* ]] && continue
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
    missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0
asRoot=()
[ "$(id -u)" -eq 0 ] || asRoot=(sudo)
if ! command -v apt-get >/dev/null || { [ ${#asRoot[@]} -gt 0 ] && ! command -v sudo >/dev/null; }; then
  echo "install-deps.sh: missing packages: ${missing[*]} (install them, for example with" \
       "sudo apt-get install ${missing[*]})" >&2
  exit 1
fi
echo "install-deps.sh: installing ${missing[*]}"
"${asRoot[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
"${asRoot[@]}" env DEBIAN_FRONTEND=noninteractive \
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
