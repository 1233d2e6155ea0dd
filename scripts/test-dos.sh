#!/usr/bin/env bash
# Builds VORNIKAT.EXE (scripts/build-dos.sh, which prints the segment's size
# budget) and the normal build's two programs, then runs the DOS end-to-end
# suite (tests/dos/run.sh) under DOSBox on folder drives and on a FAT image:
#   scripts/test-dos.sh
# Needs g++-multilib, dosbox, mtools, dosfstools and zip besides the normal
# build's packages; CI installs them (.ci/run).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build-dos.sh
[[ -f build/CMakeCache.txt ]] || cmake -S . -B build -G Ninja
cmake --build build -j"$(nproc)" --target vornikat command_com
tests/dos/run.sh
