#!/usr/bin/env bash
# What --verify=content adds to a move between drives, side by side in one run:
# the same move with and without the option, the whole program each time, for
#   1. N files (default 200) of K KB each (default 256);
#   2. one big file (default 128 MB).
# A ratio is option/plain; it is the median of the rounds' own ratios, so that
# load from elsewhere, which drifts from round to round, hits both sides alike.
# --before DIR times a second build (of an earlier commit, say) in the same
# rounds, so that its ratio stands beside this build's. Both sides of a round
# start from the same fixture: the sources copied afresh (in the page cache, as
# files just written are) and flushed, an empty destination folder. Everything
# lives in one temporary folder, removed on exit.
#
# usage: bench/verify_move_bench.sh [--build DIR] [--before DIR] [--files N]
#                                   [--kilobytes K] [--megabytes M] [--rounds R]
#   defaults: build, no second build, 200 files of 256 KB, 128 MB, 5 rounds
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
source=$(cd "$here/.." && pwd)
build=build
before=
files=200
kilobytes=256
megabytes=128
rounds=5
while [ $# -gt 0 ]; do
    case $1 in
    --build) build=$2; shift 2 ;;
    --before) before=$2; shift 2 ;;
    --files) files=$2; shift 2 ;;
    --kilobytes) kilobytes=$2; shift 2 ;;
    --megabytes) megabytes=$2; shift 2 ;;
    --rounds) rounds=$2; shift 2 ;;
    -h | --help) sed -n '2,17p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "verify_move_bench.sh: unknown option $1" >&2; exit 2 ;;
    esac
done
absolute() { case $1 in /*) echo "$1" ;; *) echo "$source/$1" ;; esac; }
builds=("$(absolute "$build")")
[ -n "$before" ] && builds+=("$(absolute "$before")")
for dir in "${builds[@]}"; do
    for needed in "$dir/vornikat" "$dir/command.com"; do
        [ -x "$needed" ] || { echo "verify_move_bench.sh: $needed is missing; build it first" >&2; exit 2; }
    done
done

work=$(mktemp -d "${TMPDIR:-/tmp}/vornikat-verify-bench.XXXXXX")
trap 'cd /; rm -rf "$work"' EXIT
trap 'exit 130' INT TERM HUP

# Drive C holds the sources, drive D the destination: a move between drives
# is COPY, the checks, the flush and the source's removal.
export VORNIKAT_DRIVE_C=$work/c VORNIKAT_DRIVE_D=$work/d
unset DEBUG
mkdir -p "$work/pristine" "$work/c" "$work/d"

median() { printf '%s\n' "$@" | sort -n | awk '{v[NR]=$1} END {print (NR%2) ? v[(NR+1)/2] : (v[NR/2]+v[NR/2+1])/2}'; }
seconds() { awk -v us="$1" 'BEGIN {printf "%.3f", us / 1e6}'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.3f", a / b}'; }
now_us() { local t=${EPOCHREALTIME/./}; echo "${t#0}"; }

# time_move BUILD COUNT OPTION...: one move of the fixture's files to D:\OUT,
# its wall time in `us`; it must move every file.
time_move() {
    local dir=$1 count=$2 start end
    shift 2
    rm -rf "$work/c/SRC" "$work/d/OUT"
    cp -r "$work/pristine" "$work/c/SRC"
    mkdir "$work/d/OUT"
    sync -f "$work" 2>/dev/null || sync
    start=$(now_us)
    (cd "$work/c" && COMSPEC=$dir/command.com "$dir/vornikat" 'SRC\*.DAT' -s -p:'D:\OUT' "$@" \
        >/dev/null 2>&1) || { echo "verify_move_bench.sh: a move failed: $dir $*" >&2; exit 1; }
    end=$(now_us)
    us=$((end - start))
    local moved=("$work/d/OUT"/*) left=("$work/c/SRC"/*)
    if [ ${#moved[@]} != "$count" ] || [ -e "${left[0]}" ]; then
        echo "verify_move_bench.sh: not every file was moved: $dir $*" >&2
        exit 1
    fi
}

# job NAME COUNT: every build's plain and checked move once a round, the
# order of the two turned round every other round; one row per build.
job() {
    local name=$1 count=$2 r b side plain checked
    declare -A plainUs checkedUs ratios
    for ((r = 0; r < rounds; r++)); do
        for b in "${!builds[@]}"; do
            for side in 0 1; do
                if [ $(((r + side) % 2)) = 0 ]; then
                    time_move "${builds[$b]}" "$count"; plain=$us
                else
                    time_move "${builds[$b]}" "$count" --verify=content; checked=$us
                fi
            done
            plainUs[$b]="${plainUs[$b]:-} $plain"
            checkedUs[$b]="${checkedUs[$b]:-} $checked"
            ratios[$b]="${ratios[$b]:-} $(ratio "$checked" "$plain")"
        done
    done
    for b in "${!builds[@]}"; do
        # shellcheck disable=SC2086
        printf '%-28s %-9s %10ss %12ss %8s\n' "$name" "$([ "$b" = 0 ] && echo this || echo before)" \
            "$(seconds "$(median ${plainUs[$b]})")" "$(seconds "$(median ${checkedUs[$b]})")" \
            "$(printf '%.3f' "$(median ${ratios[$b]})")"
    done
}

fs=$(stat -f -c %T "$work")
printf 'a move between drives with --verify=content against the plain move, on %s (%s);\n' \
    "$work" "$fs"
printf 'medians of %d rounds; ratio = with the option / plain\n' "$rounds"
printf '%-28s %-9s %11s %13s %8s\n' "job" "build" "plain" "--verify" "ratio"

for ((i = 0; i < files; i++)); do
    printf -v name 'F%05d.DAT' "$i"
    head -c "$((kilobytes << 10))" /dev/urandom >"$work/pristine/$name"
done
job "$files files of $kilobytes KB" "$files"

rm -f "$work/pristine"/*
head -c "$((megabytes << 20))" /dev/urandom >"$work/pristine/BIG.DAT"
job "one file of $megabytes MB" 1
