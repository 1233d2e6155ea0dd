#!/usr/bin/env bash
# Builds VORNIKAT.EXE (scripts/build-dos.sh, which prints each segment's
# budget) and the normal build's two programs, then runs the DOS end-to-end
# suite (tests/dos/run.sh) under DOSBox on folder drives and on a FAT image:
#   scripts/test-dos.sh
# Needs g++-multilib, dosbox, mtools, dosfstools, zip and unzip besides the
# normal build's packages; CI installs them (.ci/run).
set -euo pipefail
cd "$(dirname "$0")/.."

# The packages the DOS leg needs beyond the normal build's: each is named when
# missing, and installed when this runs as root with apt-get (as CI does).
export PATH=$PATH:/usr/sbin  # mkfs.fat
missing=()
echo 'int x;' | g++ -m16 -x c++ -fsyntax-only -include cstdint - 2> /dev/null || missing+=(g++-multilib)
command -v dosbox > /dev/null || missing+=(dosbox)
command -v mcopy > /dev/null || missing+=(mtools)
command -v mkfs.fat > /dev/null || missing+=(dosfstools)
command -v zip > /dev/null || missing+=(zip)
command -v unzip > /dev/null || missing+=(unzip)
if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" = 0 ] && command -v apt-get > /dev/null; then
    echo "test-dos.sh: installing ${missing[*]}"
    apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" > /dev/null
  else
    echo "test-dos.sh: missing packages: ${missing[*]} (apt-get install ${missing[*]})" >&2
    exit 2
  fi
fi

scripts/build-dos.sh
[[ -f build/CMakeCache.txt ]] || cmake -S . -B build -G Ninja
cmake --build build -j"$(nproc)" --target vornikat command_com
tests/dos/run.sh
