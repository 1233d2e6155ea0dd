#!/usr/bin/env bash
# Builds VORNIKAT.EXE (scripts/build-dos.sh, which prints each segment's
# budget) and the normal build's two programs, then runs the DOS end-to-end
# suite (tests/dos/run.sh) under DOSBox on folder drives and on a FAT image:
#   scripts/test-dos.sh
# Needs g++-multilib, dosbox, mtools, dosfstools, zip and unzip besides the normal
# build's packages; it installs them first (scripts/install-deps.sh dos), or
# without root names those missing.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh dos
scripts/build-dos.sh
[[ -f build/CMakeCache.txt ]] || cmake -S . -B build -G Ninja
cmake --build build -j"$(scripts/jobs.sh)" --target vornikat command_com
tests/dos/run.sh
