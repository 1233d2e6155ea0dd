#!/usr/bin/env bash
# The interpreter's cost side by side with cp, in one run:
#   1. N small files (default 1,000), one command.com process per file, against
#      one `cp -n` process per file; the ratio must stay below 1.0;
#   2. one big file (default 256 MB) through command.com against `cp`; the
#      ratio must stay at or below 1.1.
# Both sides are started by the same small spawner (posix_spawn and wait, no
# shell in between) and run in rounds into fresh folders, in alternating order
# within a round. Times are medians over the rounds; a ratio is the median of
# the rounds' own ratios, so that load from elsewhere, which drifts from round
# to round, hits both sides of a ratio alike. Everything lives in one
# temporary folder, removed on exit.
#
# usage: bench/interpreter_bench.sh [--build DIR] [--files N] [--megabytes M]
#                                   [--rounds R] [--big-rounds R]
#   defaults: build, 1000 files, 256 MB, 5 rounds of small files, 9 of the big one
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
source=$(cd "$here/.." && pwd)
build=build
files=1000
megabytes=256
rounds=5
bigRounds=9
while [ $# -gt 0 ]; do
    case $1 in
    --build) build=$2; shift 2 ;;
    --files) files=$2; shift 2 ;;
    --megabytes) megabytes=$2; shift 2 ;;
    --rounds) rounds=$2; shift 2 ;;
    --big-rounds) bigRounds=$2; shift 2 ;;
    -h | --help) sed -n '2,16p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "interpreter_bench.sh: unknown option $1" >&2; exit 2 ;;
    esac
done
case $build in /*) ;; *) build=$source/$build ;; esac
interpreter=$build/command.com
[ -x "$interpreter" ] || { echo "interpreter_bench.sh: $interpreter is missing; build it first" >&2; exit 2; }
copy=$(command -v cp)

work=$(mktemp -d "${TMPDIR:-/tmp}/vornikat-interp-bench.XXXXXX")
trap 'cd /; rm -rf "$work"' EXIT
trap 'exit 130' INT TERM HUP

# The spawner: runs PROGRAM once per index 0..COUNT-1, with up to four
# "%ld"-style conversions in each argument replaced by the index, standard output and
# error into /dev/null, each process waited for before the next starts.
# Prints the elapsed wall time in microseconds; exits 1 when any run failed.
cat >"$work/spawn_each.c" <<'EOF'
#define _GNU_SOURCE
#include <fcntl.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
extern char **environ;
int main(int argc, char **argv) {
  if (argc < 3) return 2;
  long count = atol(argv[1]);
  int extra = argc - 2;
  char **args = calloc((size_t)extra + 1, sizeof *args);
  char (*texts)[1024] = calloc((size_t)extra, sizeof *texts);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  int failed = 0;
  struct timespec start, end;
  clock_gettime(CLOCK_MONOTONIC, &start);
  for (long i = 0; i < count; ++i) {
    for (int a = 0; a < extra; ++a) {
      snprintf(texts[a], sizeof texts[a], argv[a + 2], i, i, i, i);
      args[a] = texts[a];
    }
    pid_t pid;
    if (posix_spawn(&pid, args[0], &actions, NULL, args, environ) != 0) return 1;
    int status;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
      failed = 1;
  }
  clock_gettime(CLOCK_MONOTONIC, &end);
  printf("%lld\n", (long long)(end.tv_sec - start.tv_sec) * 1000000LL +
                       (end.tv_nsec - start.tv_nsec) / 1000);
  return failed;
}
EOF
cc -O2 -o "$work/spawn_each" "$work/spawn_each.c"
spawn=$work/spawn_each

# Drive C is the source folder, drive D the destination's; both the same file system.
export VORNIKAT_DRIVE_C=$work/c VORNIKAT_DRIVE_D=$work/d
mkdir -p "$work/c/SRC" "$work/d"
cd "$work/c"

median() { printf '%s\n' "$@" | sort -n | awk '{v[NR]=$1} END {print (NR%2) ? v[(NR+1)/2] : (v[NR/2]+v[NR/2+1])/2}'; }
seconds() { awk -v us="$1" 'BEGIN {printf "%.4f", us / 1e6}'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.3f", a / b}'; }
verdict() { awk -v r="$1" -v limit="$2" -v strict="$3" \
    'BEGIN {ok = strict ? r < limit : r <= limit; print ok ? "met" : "MISSED"}'; }

# time_side COUNT PROGRAM ARGS...: one run into a fresh destination folder,
# its time in `us`; dirty pages of the run before are written out first.
time_side() {
    rm -rf "$work/d/OUT"
    mkdir "$work/d/OUT"
    sync -f "$work/d" 2>/dev/null || true
    us=$("$spawn" "$@") || { echo "interpreter_bench.sh: a copy failed: $*" >&2; exit 1; }
}

# round ROUND COUNT CHECK -- OURS... -- THEIRS...: both sides once, ours first
# in even rounds; CHECK is run after ours (it compares the bytes). Appends to
# the arrays oursUs, theirsUs and ratios.
round() {
    local r=$1 count=$2 check=$3 ours=() theirs=() side a b
    shift 4
    while [ "$1" != -- ]; do ours+=("$1"); shift; done
    shift
    theirs=("$@")
    for side in 0 1; do
        if [ $(((r + side) % 2)) = 0 ]; then
            time_side "$count" "${ours[@]}"; a=$us
            $check
        else
            time_side "$count" "${theirs[@]}"; b=$us
        fi
    done
    oursUs+=("$a")
    theirsUs+=("$b")
    ratios+=("$(ratio "$a" "$b")")
}

# ---- small files -------------------------------------------------------------------
for ((i = 0; i < files; i++)); do
    printf -v name 'F%05d.DAT' "$i"
    printf 'small file %d, a few hundred bytes of text.%0300d\n' "$i" 0 >"$work/c/SRC/$name"
done
check_small() {
    local last
    printf -v last 'F%05d.DAT' $((files - 1))
    cmp -s "$work/c/SRC/$last" "$work/d/OUT/$last" ||
        { echo "interpreter_bench.sh: command.com copied wrong bytes" >&2; exit 1; }
}
oursUs=() theirsUs=() ratios=()
for ((r = 0; r < rounds; r++)); do
    round "$r" "$files" check_small \
        -- "$interpreter" /c 'COPY C:\SRC\F%05ld.DAT D:\OUT\F%05ld.DAT' \
        -- "$copy" -n "$work/c/SRC/F%05ld.DAT" "$work/d/OUT/F%05ld.DAT"
done
ours=$(median "${oursUs[@]}")
theirs=$(median "${theirsUs[@]}")
smallRatio=$(median "${ratios[@]}")

# ---- one big file ------------------------------------------------------------------
head -c "$((megabytes << 20))" /dev/urandom >"$work/c/SRC/BIG.BIN"
checked=0
check_big() {
    [ $checked = 0 ] || return 0
    cmp -s "$work/c/SRC/BIG.BIN" "$work/d/OUT/BIG.BIN" ||
        { echo "interpreter_bench.sh: command.com copied wrong bytes" >&2; exit 1; }
    checked=1
}
oursUs=() theirsUs=() ratios=()
for ((r = 0; r < bigRounds; r++)); do
    round "$r" 1 check_big \
        -- "$interpreter" /c 'COPY C:\SRC\BIG.BIN D:\OUT\BIG.BIN' \
        -- "$copy" "$work/c/SRC/BIG.BIN" "$work/d/OUT/BIG.BIN"
done
bigOursUs=$(median "${oursUs[@]}")
bigCpUs=$(median "${theirsUs[@]}")
bigRatio=$(median "${ratios[@]}")

fs=$(stat -f -c %T "$work")
printf 'command.com against cp on %s (%s); medians of %d and %d rounds\n' "$work" "$fs" \
    "$rounds" "$bigRounds"
printf '%-34s %12s %12s %8s %8s\n' "job" "command.com" "cp" "ratio" "target"
printf '%-34s %11ss %11ss %8s %8s  %s\n' "$files small files, a process each" \
    "$(seconds "$ours")" "$(seconds "$theirs")" "$smallRatio" "< 1.0" "$(verdict "$smallRatio" 1.0 1)"
printf '%-34s %11ss %11ss %8s %8s  %s\n' "one file of $megabytes MB" \
    "$(seconds "$bigOursUs")" "$(seconds "$bigCpUs")" "$bigRatio" "<= 1.1" "$(verdict "$bigRatio" 1.1 0)"
