#!/usr/bin/env bash
# Prints how many compilers to run at once on this machine: one per processor,
# but no more than the free memory holds at about 1 GB each (a few of the
# test sources take that much), and at least one.
#   cmake --build build -j"$(scripts/jobs.sh)"
set -euo pipefail
processors=$(nproc)
availableKb=$(awk '/^MemAvailable:/ { print $2 }' /proc/meminfo 2>/dev/null || true)
jobs=$processors
if [ -n "$availableKb" ]; then
  byMemory=$((availableKb / (1024 * 1024)))
  [ "$byMemory" -lt "$jobs" ] && jobs=$byMemory
fi
[ "$jobs" -ge 1 ] || jobs=1
echo "$jobs"
