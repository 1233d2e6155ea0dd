#!/usr/bin/env bash
# Installs, with apt-get, the Debian packages the build and the tests need and
# that this machine lacks; does nothing when all are there. Without root it
# names what is missing and leaves the install to the user.
#   scripts/install-deps.sh
set -euo pipefail
packages=(cmake ninja-build g++ libgtest-dev libgmock-dev libbenchmark-dev
          faketime zsh tmux man-db groff-base acl dpkg-dev)
missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
    missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0
if [ "$(id -u)" -ne 0 ] || ! command -v apt-get >/dev/null; then
  echo "install-deps.sh: missing packages: ${missing[*]} (install them, for example with" \
       "sudo apt-get install ${missing[*]})" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
echo "install-deps.sh: installing ${missing[*]}"
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
