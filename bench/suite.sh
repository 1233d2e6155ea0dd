#!/usr/bin/env bash
# Whole-program benchmarks: vornikat side by side with the floor (bench/floor.c,
# the system calls a careful tool needs) and with the tools people use instead.
# Every run gets a fresh fixture in a temporary folder; each figure is the median
# of several runs, in seconds, with its ratio to the floor.
#
# usage: bench/suite.sh [--build DIR] [--quick] [--runs R] [--sizes LIST]
#                       [--transfer-sizes LIST] [--only GROUPS]
#   --build DIR            where vornikat and command.com are built (default: build)
#   --quick                1,000 and 10,000 files only, a crowd of 10,000, 3 runs
#   --runs R               runs per figure (default 5, 3 at 100,000 files; 3 with --quick)
#   --sizes LIST           file counts of the rename jobs, e.g. "1000 10000"
#   --transfer-sizes LIST  file counts of the moves and copies (default: --sizes)
#   --only GROUPS          some of rename,depth,crowd,transfer,single,startup,memory
#                          (default: all)
#   --memory-files N       the crowd of the peak-memory row (default 1,000,000;
#                          the crowd size with --quick)
# The loops that start one process per file run once at 10,000 files and not
# beyond; transfers run once at 100,000 files. The floor, vornikat and the peers that
# take one process run in interleaved rounds: each round runs every tool once,
# and a ratio is the median of the rounds' own ratios.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
source=$(cd "$here/.." && pwd)
build=build
quick=0
runs=
sizes=
transferSizes=
only=rename,depth,crowd,transfer,single,startup,memory
memoryFiles=
while [ $# -gt 0 ]; do
    case $1 in
    --build) build=$2; shift 2 ;;
    --quick) quick=1; shift ;;
    --runs) runs=$2; shift 2 ;;
    --sizes) sizes=$2; shift 2 ;;
    --transfer-sizes) transferSizes=$2; shift 2 ;;
    --only) only=$2; shift 2 ;;
    --memory-files) memoryFiles=$2; shift 2 ;;
    -h | --help) sed -n '2,21p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "suite.sh: unknown option $1" >&2; exit 2 ;;
    esac
done
case $build in /*) ;; *) build=$source/$build ;; esac
if [ $quick = 1 ]; then
    sizes=${sizes:-"1000 10000"}; crowd=10000; runs=${runs:-3}
    memoryFiles=${memoryFiles:-$crowd}
else
    sizes=${sizes:-"1000 10000 100000"}; crowd=100000; runs=${runs:-5}
    memoryFiles=${memoryFiles:-1000000}
fi
transferSizes=${transferSizes:-$sizes}
wanted() { [[ ",$only," == *",$1,"* ]]; }
bigRuns=$runs
[ "$runs" -gt 3 ] && bigRuns=3
program=$build/vornikat
for needed in "$program" "$build/command.com"; do
    [ -x "$needed" ] || { echo "suite.sh: $needed is missing; build it first" >&2; exit 2; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/vornikat-bench.XXXXXX")
trap 'cd /; rm -rf "$work"' EXIT
tools=$work/tools
mkdir -p "$tools"
cc -O2 -o "$tools/floor" "$here/floor.c"
cc -O2 -o "$tools/make_files" "$here/suite/make_files.c"
cc -O2 -o "$tools/spawn" "$here/spawn.c"
spawn=$tools/spawn
floor=$tools/floor
make_files=$tools/make_files

# The drives: C is the fixture folder, D a second folder, E the same folder as
# C (a move is a copy and a delete between drives: E lets one stay in its
# folder); copies go through the project's own interpreter.
root=$work/c
export VORNIKAT_DRIVE_C=$root VORNIKAT_DRIVE_D=$work/d VORNIKAT_DRIVE_E=$root COMSPEC=$build/command.com
unset DEBUG

dayOfYear=$(printf '%03d' $((10#$(date +%j) - 1)))
monthDay=$(date +%m%d)

have() { command -v "$1" >/dev/null 2>&1; }
if { ! have file-rename || ! have mmv; } && have apt-get && [ "$(id -u)" = 0 ]; then
    echo "installing the peers (rename, mmv) ..." >&2
    { apt-get install -y -qq rename mmv || true; } >/dev/null 2>&1
fi
perlRename=
if have file-rename; then perlRename=file-rename
elif rename --version 2>/dev/null | grep -qi 'file::rename\|perl'; then perlRename=rename
fi
notes=()
[ -n "$perlRename" ] || notes+=("perl rename is not installed (Debian package rename): its rows are skipped")
have mmv || notes+=("mmv is not installed: its rows are skipped")
notes+=("mmv has no running number: it has no -f:S.E row")

# ---- timing -----------------------------------------------------------------

# Sets `nowUs`; no subshell, whose CPU time would count as the job's.
clock_now() { local t=$EPOCHREALTIME; nowUs=$((10#${t/[.,]/})); }

# median of the numbers on the command line
median() { printf '%s\n' "$@" | sort -n | awk '{v[NR]=$1} END {printf "%d\n", (NR%2) ? v[(NR+1)/2] : (v[NR/2]+v[NR/2+1])/2}'; }

# Sets `cpuNow` to the user + system time of all finished child processes, in
# us. `times` is a builtin, and nothing here starts a process or a subshell,
# which would not see this shell's children.
to_us() { # 1m2.345s -> us, into `us`
    local minutes=${1%%m*} rest=${1#*m}
    rest=${rest%s}
    us=$(((10#$minutes * 60 + 10#${rest%.*}) * 1000000 + 10#${rest#*.} * 1000))
}
children_cpu() {
    local user system us
    times >"$work/times"
    { read -r _ _; read -r user system; } <"$work/times"
    to_us "$user"; cpuNow=$us
    to_us "$system"; cpuNow=$((cpuNow + us))
}

# time_job SETUP JOB [RUNS]: SETUP builds a fresh fixture and leaves the shell
# in the folder the job runs in; JOB is timed. Sets `result` to the median
# elapsed time and `cpuResult` to the median CPU time (user + system of the
# job's processes, which a loaded machine disturbs less), both in us.
time_job() {
    local setup=$1 job=$2 count=${3:-$runs} samples=() cpus=() i start cpuStart
    for ((i = 0; i < count; i++)); do
        rm -rf "$root" "$work/d"
        mkdir -p "$root" "$work/d"
        $setup
        children_cpu; cpuStart=$cpuNow
        clock_now; start=$nowUs
        $job >/dev/null 2>&1 || true
        clock_now; samples+=($((nowUs - start)))
        children_cpu; cpus+=($((cpuNow - cpuStart)))
        cd "$work"
    done
    result=$(median "${samples[@]}")
    cpuResult=$(median "${cpus[@]}")
}

# time_rounds SETUP JOB...: ROUNDS rounds (default: runs), each running every
# JOB once in turn on a fresh fixture, so that a load that comes and goes
# touches them alike. Sets roundUs[JOB] and roundCpu[JOB] to the median times
# (us) and roundRatio[JOB] / roundCpuRatio[JOB] to the median of each round's
# ratio to the first JOB.
declare -A roundUs roundCpu roundRatio roundCpuRatio
time_rounds() {
    local setup=$1 count=${rounds:-$runs} i job base cpuStart start
    shift
    declare -A us cpu ratios cpuRatios
    for ((i = 0; i < count; i++)); do
        for job in "$@"; do
            rm -rf "$root" "$work/d"
            mkdir -p "$root" "$work/d"
            $setup
            children_cpu; cpuStart=$cpuNow
            clock_now; start=$nowUs
            $job >/dev/null 2>&1 || true
            clock_now; us[$job]="${us[$job]:-} $((nowUs - start))"
            children_cpu; cpu[$job]="${cpu[$job]:-} $((cpuNow - cpuStart))"
            cd "$work"
        done
        base=$1
        for job in "$@"; do
            ratios[$job]="${ratios[$job]:-} $(ratio "${us[$job]##* }" "${us[$base]##* }")"
            cpuRatios[$job]="${cpuRatios[$job]:-} $(ratio "${cpu[$job]##* }" "${cpu[$base]##* }")"
        done
    done
    for job in "$@"; do
        # shellcheck disable=SC2086
        roundUs[$job]=$(median ${us[$job]}); roundCpu[$job]=$(median ${cpu[$job]})
        # shellcheck disable=SC2086
        roundRatio[$job]=$(median_real ${ratios[$job]}); roundCpuRatio[$job]=$(median_real ${cpuRatios[$job]})
    done
}
median_real() { printf '%s\n' "$@" | sort -g | awk '{v[NR]=$1} END {printf "%.2f\n", (NR%2) ? v[(NR+1)/2] : (v[NR/2]+v[NR/2+1])/2}'; }

rows=()
seconds() { awk -v us="$1" 'BEGIN {printf "%.4f", us / 1e6}'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {if (b > 0) printf "%.2f", a / b; else print "-"}'; }
# row JOB N TOOL US FLOOR_US CPU_US FLOOR_CPU_US
row() {
    local r=- c=-
    [ -n "${5:-}" ] && r=$(ratio "$4" "$5")
    [ -n "${7:-}" ] && c=$(ratio "$6" "$7")
    rows+=("$(printf '%-38s %7s  %-24s %8s %7s %8s %7s' "$1" "$2" "$3" "$(seconds "$4")" "$r" \
        "$(seconds "$6")" "$c")")
    printf '%s\n' "${rows[-1]}" >&2
}

# round_row JOB N TOOL NAME: a row of time_rounds' figures for job NAME.
round_row() {
    rows+=("$(printf '%-38s %7s  %-24s %8s %7s %8s %7s' "$1" "$2" "$3" "$(seconds "${roundUs[$4]}")" \
        "${roundRatio[$4]}" "$(seconds "${roundCpu[$4]}")" "${roundCpuRatio[$4]}")")
    printf '%s\n' "${rows[-1]}" >&2
}

declare -A at atc
growth=()
summary=()
memory=()

# ---- renaming N files in one directory -----------------------------------------

setup_rename() { mkdir "$root/R"; "$make_files" "$root/R" 'F%07ld.DAT' 0 "$n"; cd "$root/R"; }

j_program() { "$program" 'F*.DAT' -j; }
j_floor() { "$floor" 'F*.DAT' j "$dayOfYear"; }
j_mv() { local f; for f in F*.DAT; do mv -n -- "$f" "${f%.DAT}.$dayOfYear"; done; }
# The names go in on standard input: 100,000 of them overflow an argument list.
j_perl() { printf '%s\0' F*.DAT | "$perlRename" -0 "s/\\.DAT\$/.$dayOfYear/"; }
j_mmv() { mmv 'F*.DAT' "F#1.$dayOfYear"; }

t_program() { "$program" 'F*.DAT' -f:S.E; }
t_floor() { "$floor" 'F*.DAT' t; }
t_mv() { local f new k=0; for f in F*.DAT; do printf -v new '%03d.DAT' $k; mv -n -- "$f" "$new"; k=$((k + 1)); done; }
t_perl() { printf '%s\0' F*.DAT | "$perlRename" -0 's/^.*\.(\w*)$/sprintf("%03d.%s", $::k++, $1)/e'; }

rename_jobs() {
    local scheme label r loopRuns floorUs floorCpu jobs
    for scheme in j t; do
        label="rename, -j"
        [ $scheme = t ] && label="rename, -f:S.E"
        for n in $sizes; do
            r=$runs
            [ "$n" -ge 100000 ] && r=$bigRuns
            jobs=(${scheme}_floor ${scheme}_program)
            [ -n "$perlRename" ] && jobs+=(${scheme}_perl)
            [ $scheme = j ] && have mmv && jobs+=(j_mmv)
            rounds=$r time_rounds setup_rename "${jobs[@]}"
            floorUs=${roundUs[${scheme}_floor]}; floorCpu=${roundCpu[${scheme}_floor]}
            at[$scheme,floor,$n]=$floorUs; atc[$scheme,floor,$n]=$floorCpu
            at[$scheme,$n]=${roundUs[${scheme}_program]}; atc[$scheme,$n]=${roundCpu[${scheme}_program]}
            round_row "$label" "$n" floor ${scheme}_floor
            round_row "$label" "$n" vornikat ${scheme}_program
            # One process per file: at 10,000 files one run takes long enough,
            # and beyond that (minutes a run) the rate per file is the same.
            loopRuns=$r
            [ "$n" -ge 10000 ] && loopRuns=1
            if [ "$n" -le 10000 ]; then
                time_job setup_rename ${scheme}_mv $loopRuns
                row "$label" "$n" "mv -n loop$([ $loopRuns = 1 ] && echo ' (1 run)')" "$result" "$floorUs" "$cpuResult" "$floorCpu"
            fi
            [ -n "$perlRename" ] && round_row "$label" "$n" "perl rename" ${scheme}_perl
            if [ $scheme = j ] && have mmv; then
                round_row "$label" "$n" mmv j_mmv
                summary+=("$(printf '%s at %s: vornikat / mmv %s (median of the rounds: %s / %s)' "$label" "$n" \
                    "$(ratio "${roundUs[j_program]}" "${roundUs[j_mmv]}")" "${roundRatio[j_program]}" "${roundRatio[j_mmv]}")")
            fi
        done
    done
    if [[ " $sizes " == *" 10000 "* && " $sizes " == *" 100000 "* ]]; then
        for scheme in j t; do
            growth+=("$(printf 'growth 10,000 -> 100,000, %-6s time(100k)/time(10k)/10:  vornikat %s (cpu %s)   floor %s (cpu %s)' \
                "-$scheme" "$(ratio "${at[$scheme,100000]}" "$((${at[$scheme,10000]} * 10))")" \
                "$(ratio "${atc[$scheme,100000]}" "$((${atc[$scheme,10000]} * 10))")" \
                "$(ratio "${at[$scheme,floor,100000]}" "$((${at[$scheme,floor,10000]} * 10))")" \
                "$(ratio "${atc[$scheme,floor,100000]}" "$((${atc[$scheme,floor,10000]} * 10))")")")
        done
    fi
    if [ -x /usr/bin/time ]; then
        local kb
        for n in $sizes; do
            rm -rf "$root" "$work/d"; mkdir -p "$root" "$work/d"
            setup_rename
            kb=$(/usr/bin/time -f %M "$program" 'F*.DAT' -j 2>&1 >/dev/null | tail -1)
            cd "$work"
            memory+=("$(printf 'peak memory, -j over %7s files: %6s KiB' "$n" "$kb")")
        done
    fi
}

# ---- -s, -s -h and -d in crowded folders ---------------------------------------------
# The floor compares names exactly and reads no folder; the fair floor compares
# them as DOS does: one listing of the destination into a hash set, then a
# stat, the rename and a stat per file.

setup_numbers_common() {
    mkdir "$root/SRC" "$root/OUT"
    "$make_files" "$root/SRC" 'FRED.%03ld' 0 1000
}
setup_empty() { setup_numbers_common; cd "$root/SRC"; }
setup_numbers() { setup_numbers_common; "$make_files" "$root/OUT" 'FRED.%03ld' 0 500; cd "$root/SRC"; }
setup_crowd() {
    setup_numbers_common
    "$make_files" "$root/OUT" 'X%07ld.TXT' 0 "$crowd"
    cd "$root/SRC"
}
setup_crowded() {
    setup_numbers_common
    "$make_files" "$root/OUT" 'FRED.%03ld' 0 500
    "$make_files" "$root/OUT" 'X%07ld.TXT' 0 "$crowd"
    cd "$root/SRC"
}
s_program() { "$program" 'FRED.*' -s -p:\\OUT; }
s_floor() { "$floor" -p ../OUT 'FRED.*' s; }
s_fair() { "$floor" -i -p ../OUT 'FRED.*' s; }
h_program() { "$program" 'FRED.*' -s -h -p:\\OUT; }
h_floor() { "$floor" -p ../OUT 'FRED.*' h; }
h_fair() { "$floor" -i -p ../OUT 'FRED.*' h; }

# In place, among the crowd: 1,000 files for -s, 702 for -d.
setup_s_among() { mkdir "$root/M"; "$make_files" "$root/M" 'S%07ld.DAT' 0 1000; "$make_files" "$root/M" 'X%07ld.TXT' 0 "$crowd"; cd "$root/M"; }
setup_d_among() { mkdir "$root/M"; "$make_files" "$root/M" 'X%03ld.DAT' 0 702; "$make_files" "$root/M" 'Y%07ld.TXT' 0 "$crowd"; cd "$root/M"; }
sa_program() { "$program" 'S*.DAT' -s; }
sa_floor() { "$floor" 'S*.DAT' s; }
sa_fair() { "$floor" -i 'S*.DAT' s; }
da_program() { "$program" 'X*.DAT' -d:md; }
da_floor() { "$floor" 'X*.DAT' d "$monthDay"; }
da_fair() { "$floor" -i 'X*.DAT' d "$monthDay"; }

setup_letters() { mkdir "$root/L"; "$make_files" "$root/L" 'X%03ld.DAT' 0 702; cd "$root/L"; }
d_program() { "$program" 'X*.DAT' -d:md; }
d_floor() { "$floor" 'X*.DAT' d "$monthDay"; }

# crowd_row LABEL FILES SETUP JOB: floor, fair floor and vornikat; the ratio to the fair floor is kept.
crowd_row() {
    local label=$1 files=$2 setup=$3 job=$4 base=${4}_floor jobs=(${4}_floor)
    declare -F ${job}_fair >/dev/null && base=${job}_fair && jobs=(${job}_fair ${job}_floor)
    jobs+=(${job}_program)
    time_rounds "$setup" "${jobs[@]}"
    if [ $base = ${job}_fair ]; then
        round_row "$label" "$files" "floor (x fair)" ${job}_floor
        round_row "$label" "$files" "fair floor (x fair)" ${job}_fair
        round_row "$label" "$files" "vornikat (x fair)" ${job}_program
    else
        round_row "$label" "$files" floor ${job}_floor
        round_row "$label" "$files" vornikat ${job}_program
    fi
    at[$job,$setup]=${roundUs[${job}_program]}; atc[$job,$setup]=${roundCpu[${job}_program]}
}

crowd_jobs() {
    local scheme label place where
    for scheme in s h; do
        label="-s, 1,000 files"
        [ $scheme = h ] && label="-s -h, 1,000 files"
        for place in empty crowd numbers crowded; do
            case $place in
            empty) where="empty folder" ;;
            crowd) where="$crowdText others" ;;
            numbers) where="500 numbers taken" ;;
            crowded) where="$crowdText others + 500" ;;
            esac
            crowd_row "$label, $where" 1000 setup_$place $scheme
        done
    done
    crowd_row "-s in place among $crowdText" 1000 setup_s_among sa
    crowd_row "-d:md in place among $crowdText" 702 setup_d_among da
    crowd_row "-d:md, 702 files" 702 setup_letters d
    both() { echo "$(ratio "${at[$1]}" "${at[$2]}") (cpu $(ratio "${atc[$1]}" "${atc[$2]}"))"; }
    summary+=("$(printf 'crowded / empty (%s others / none):  -s %s   -s -h %s' "$crowdText" \
        "$(both s,setup_crowd s,setup_empty)" "$(both h,setup_crowd h,setup_empty)")")
    # The -h scan runs once per run, before the first file: with -v it says so once per scan.
    rm -rf "$root" "$work/d"; mkdir -p "$root" "$work/d"
    setup_numbers
    local scans
    scans=$("$program" 'FRED.*' -s -h -v -p:\\OUT | tr '\r' '\n' | grep -c '^Scanning' || true)
    cd "$work"
    summary+=("-h scans in one run of 1,000 files (from -v): $scans")
}

# ---- moving and copying N files, into their own folder and another ------------------
# Ordinary names of eight letters (DOCAAAAB.TXT): no name is cheap to probe
# spelling by spelling, so every existence test in a folder asks its index.

setup_transfer() { mkdir "$root/SRC" "$work/d/OUT"; "$make_files" "$root/SRC" 'DOC%s.TXT' 0 "$n" 1024; cd "$root/SRC"; }
out=$work/d/OUT
copy_same_program() { "$program" 'DOC*.TXT' -j -c; }
copy_same_floor() { "$floor" -c 'DOC*.TXT' j "$dayOfYear"; }
copy_same_mmv() { mmv -c 'DOC*.TXT' "DOC#1.$dayOfYear"; }
copy_other_program() { "$program" 'DOC*.TXT' -j -c -p:D:\\OUT; }
copy_other_floor() { "$floor" -c -p "$out" 'DOC*.TXT' j "$dayOfYear"; }
copy_other_mmv() { mmv -c 'DOC*.TXT' "$out/DOC#1.$dayOfYear"; }
copy_other_loop() { local f; for f in DOC*.TXT; do cp -n -- "$f" "$out/${f%.TXT}.$dayOfYear"; done; }
move_same_program() { "$program" 'DOC*.TXT' -j -p:E:\\SRC; }
move_same_floor() { "$floor" -m -f 'DOC*.TXT' j "$dayOfYear"; }
move_same_bare() { "$floor" -m 'DOC*.TXT' j "$dayOfYear"; }
move_other_program() { "$program" 'DOC*.TXT' -j -p:D:\\OUT; }
move_other_verified() { "$program" 'DOC*.TXT' -j -p:D:\\OUT --verify=content; }
move_other_floor() { "$floor" -m -f -p "$out" 'DOC*.TXT' j "$dayOfYear"; }
move_other_bare() { "$floor" -m -p "$out" 'DOC*.TXT' j "$dayOfYear"; }
move_other_loop() { local f; for f in DOC*.TXT; do cp -n -- "$f" "$out/${f%.TXT}.$dayOfYear" && rm -- "$f"; done; }

transfer_jobs() {
    local kind where label r floorUs floorCpu base prefix jobs
    for kind in copy move; do
        for where in same other; do
            label="-c"
            [ $kind = move ] && label="move"
            [ $where = same ] && label="$label, same folder" || label="$label, to D:\\OUT"
            for n in $transferSizes; do
                r=$runs
                [ "$n" -ge 10000 ] && r=$bigRuns
                [ "$n" -ge 100000 ] && r=1
                prefix=${kind}_${where}
                jobs=(${prefix}_floor)
                [ $kind = move ] && jobs+=(${prefix}_bare)
                jobs+=(${prefix}_program)
                [ $prefix = move_other ] && jobs+=(${prefix}_verified)
                [ $kind = copy ] && have mmv && jobs+=(${prefix}_mmv)
                rounds=$r time_rounds setup_transfer "${jobs[@]}"
                floorUs=${roundUs[${prefix}_floor]}; floorCpu=${roundCpu[${prefix}_floor]}
                round_row "$label" "$n" "floor$([ $kind = move ] && echo ' + 2 fsyncs')" ${prefix}_floor
                [ $kind = move ] && round_row "$label" "$n" "floor, no fsync" ${prefix}_bare
                at[$kind,$where,$n]=${roundUs[${prefix}_program]}; atc[$kind,$where,$n]=${roundCpu[${prefix}_program]}
                round_row "$label" "$n" vornikat ${prefix}_program
                if [ $prefix = move_other ]; then
                    round_row "$label" "$n" "vornikat, verify=content" ${prefix}_verified
                    summary+=("$(printf 'move to D:\\OUT at %s, --verify=content / plain:  %s' "$n" \
                        "$(ratio "${roundUs[${prefix}_verified]}" "${at[$kind,$where,$n]}")")")
                fi
                if [ $kind = copy ] && have mmv; then
                    at[$kind,$where,mmv,$n]=${roundUs[${prefix}_mmv]}
                    round_row "$label" "$n" "mmv -c" ${prefix}_mmv
                fi
                if [ $where = other ] && [ "$n" -le 1000 ]; then
                    time_job setup_transfer ${kind}_${where}_loop $r
                    row "$label" "$n" "cp -n$([ $kind = move ] && echo ' + rm') loop" "$result" "$floorUs" "$cpuResult" "$floorCpu"
                fi
            done
            base=${transferSizes%% *}
            for n in $transferSizes; do
                [ "$n" = "$base" ] && continue
                summary+=("$(printf 'per-file growth %s %s, time(%s)/time(%s)/%s:  %s (cpu %s)' "$kind" "$where" "$n" "$base" \
                    "$((n / base))" "$(ratio "${at[$kind,$where,$n]}" "$((${at[$kind,$where,$base]} * (n / base)))")" \
                    "$(ratio "${atc[$kind,$where,$n]}" "$((${atc[$kind,$where,$base]} * (n / base)))")")")
            done
        done
    done
    for n in $transferSizes; do
        summary+=("$(printf 'copy same folder / to D:\\OUT at %s:  %s' "$n" \
            "$(ratio "${at[copy,same,$n]}" "${at[copy,other,$n]}")")")
        if have mmv; then
            summary+=("$(printf 'vornikat -c / mmv -c at %s:  same folder %s   to D:\\OUT %s' "$n" \
                "$(ratio "${at[copy,same,$n]}" "${at[copy,same,mmv,$n]}")" \
                "$(ratio "${at[copy,other,$n]}" "${at[copy,other,mmv,$n]}")")")
        fi
    done
}

# ---- renaming 10,000 files in a folder deep below the drive's root ----------------
# The folder lies at depth 1, 3 and 5 below drive C; then, without
# VORNIKAT_DRIVE_C (drive C is the host's root), in the fixture's own folder,
# as deep as the temporary folder puts it. The floor and the peers work in the
# folder itself, at any depth alike.

setup_deep() {
    local dir=$deepBase i
    rm -rf "$work/h"
    for ((i = 1; i <= deepLevels; i++)); do dir=$dir/L$i; done
    mkdir -p "$dir"
    "$make_files" "$dir" 'F%07ld.DAT' 0 "$deepFiles"
    cd "$dir"
}
j_program_host_root() { (unset VORNIKAT_DRIVE_C; exec "$program" 'F*.DAT' -j); }

depth_jobs() {
    local depth label jobs programJob=j_program
    deepFiles=10000
    for depth in 1 3 5 host; do
        if [ $depth = host ]; then
            deepBase=$work/h; deepLevels=0; programJob=j_program_host_root
            depth=$(awk -F/ '{print NF - 1}' <<<"$deepBase")
            label="rename, -j, host root, depth $depth"
        else
            deepBase=$root; deepLevels=$depth
            label="rename, -j, depth $depth below C:"
        fi
        jobs=(j_floor "$programJob")
        have mmv && jobs+=(j_mmv)
        [ -n "$perlRename" ] && jobs+=(j_perl)
        time_rounds setup_deep "${jobs[@]}"
        round_row "$label" "$deepFiles" floor j_floor
        round_row "$label" "$deepFiles" vornikat "$programJob"
        have mmv && round_row "$label" "$deepFiles" mmv j_mmv
        [ -n "$perlRename" ] && round_row "$label" "$deepFiles" "perl rename" j_perl
        if have mmv; then
            summary+=("$(printf '%s: vornikat / mmv %s (median of the rounds: %s / %s)' "$label" \
                "$(ratio "${roundUs[$programJob]}" "${roundUs[j_mmv]}")" "${roundRatio[$programJob]}" "${roundRatio[j_mmv]}")")
        fi
        rm -rf "$work/h"
    done
}

# ---- one file, one process: the whole run, start to exit -------------------------
# Each job starts one process per file for $singleFiles files, each process
# copying or moving one named file; the figure is per process.

setup_single() { mkdir "$root/SRC" "$work/d/OUT"; "$make_files" "$root/SRC" 'DOC%s.TXT' 0 "$singleFiles" 1024; cd "$root/SRC"; }
each_file() { local f; for f in DOC*.TXT; do "$@" "$f"; done; }
single_copy_floor() { each_file single_floor_copy; }
single_floor_copy() { "$floor" -c -p "$out" "$1" j "$dayOfYear"; }
single_copy_program() { each_file single_program_copy; }
single_program_copy() { "$program" "$1" -j -c -p:D:\\OUT; }
single_copy_mmv() { each_file single_mmv_copy; }
single_mmv_copy() { mmv -c "$1" "$out/${1%.TXT}.$dayOfYear"; }
single_copy_cp() { each_file single_cp_copy; }
single_cp_copy() { cp -n -- "$1" "$out/${1%.TXT}.$dayOfYear"; }
single_move_floor() { each_file single_floor_move; }
single_floor_move() { "$floor" -m -f -p "$out" "$1" j "$dayOfYear"; }
single_move_program() { each_file single_program_move; }
single_program_move() { "$program" "$1" -j -p:D:\\OUT; }

per_process_row() {
    local label=$1 tool=$2 job=$3
    rows+=("$(printf '%-38s %7s  %-24s %8s %7s %8s %7s' "$label" 1 "$tool" \
        "$(seconds $((roundUs[$job] / singleFiles)))" "${roundRatio[$job]}" \
        "$(seconds $((roundCpu[$job] / singleFiles)))" "${roundCpuRatio[$job]}")")
    printf '%s\n' "${rows[-1]}" >&2
}

single_jobs() {
    local jobs
    singleFiles=50
    [ $quick = 1 ] && singleFiles=20
    jobs=(single_copy_floor single_copy_program single_copy_cp)
    have mmv && jobs+=(single_copy_mmv)
    time_rounds setup_single "${jobs[@]}"
    per_process_row "one-file copy to D:\\OUT, per process" floor single_copy_floor
    per_process_row "one-file copy to D:\\OUT, per process" vornikat single_copy_program
    per_process_row "one-file copy to D:\\OUT, per process" "cp -n" single_copy_cp
    have mmv && per_process_row "one-file copy to D:\\OUT, per process" "mmv -c" single_copy_mmv
    time_rounds setup_single single_move_floor single_move_program
    per_process_row "one-file move to D:\\OUT, per process" "floor + 2 fsyncs" single_move_floor
    per_process_row "one-file move to D:\\OUT, per process" vornikat single_move_program
}

# ---- peak memory, -s into a folder of many files ------------------------------------------

setup_memory() {
    mkdir "$root/SRC" "$root/OUT"
    "$make_files" "$root/SRC" 'FRED.%03ld' 0 1000
    "$make_files" "$root/OUT" 'X%07ld.TXT' 0 "$memoryFiles"
    cd "$root/SRC"
}
memory_jobs() {
    [ -x /usr/bin/time ] || { notes+=("/usr/bin/time is missing: no peak-memory row"); return; }
    local tool kb job
    for tool in fair program; do
        # Each on a fixture of its own: the first moves the files away.
        rm -rf "$root" "$work/d"; mkdir -p "$root" "$work/d"
        setup_memory
        job=(/usr/bin/time -f %M "$floor" -i -p ../OUT 'FRED.*' s)
        [ $tool = program ] && job=(/usr/bin/time -f %M "$program" 'FRED.*' -s -p:\\OUT)
        kb=$("${job[@]}" 2>&1 >/dev/null | tail -1)
        at[memory,$tool]=$kb
        [ "$(find ../OUT -name 'FRED.*' | wc -l)" = 1000 ] || notes+=("the memory row's $tool run did not move the 1,000 files")
        cd "$work"
    done
    memory+=("$(printf 'peak memory, -s of 1,000 among %s files: vornikat %s KiB, fair floor %s KiB, x fair floor %s' \
        "$memoryFiles" "${at[memory,program]}" "${at[memory,fair]}" "$(ratio "${at[memory,program]}" "${at[memory,fair]}")")")
}

# ---- start-up, by posix_spawn ---------------------------------------------------------

startup_jobs() {
    local batch=1000 manual=$source/src/help/manual.txt trueProgram catProgram
    [ $quick = 1 ] && batch=200
    trueProgram=$(command -v true); catProgram=$(command -v cat)
    [ "$trueProgram" = true ] && trueProgram=/bin/true
    setup_none() { mkdir "$root/N"; cd "$root/N"; }
    start_cat() { "$spawn" "$batch" "$catProgram" "$manual"; }
    start_help() { "$spawn" "$batch" "$program" -?; }
    start_true() { "$spawn" "$batch" "$trueProgram"; }
    start_nothing() { "$spawn" "$batch" "$program" 'NOFILE.*' -j; }
    time_rounds setup_none start_cat start_help
    round_row "manual, $batch starts (x cat)" "-" "cat manual.txt" start_cat
    round_row "manual, $batch starts (x cat)" "-" "vornikat -?" start_help
    summary+=("vornikat -? / cat, by posix_spawn:  ${roundRatio[start_help]} (cpu ${roundCpuRatio[start_help]}), median of the rounds")
    time_rounds setup_none start_true start_nothing
    round_row "no match, $batch starts (x true)" "-" "true" start_true
    round_row "no match, $batch starts (x true)" "-" "vornikat NOFILE.* -j" start_nothing
    summary+=("vornikat (matches nothing) / true, by posix_spawn:  ${roundRatio[start_nothing]} (cpu ${roundCpuRatio[start_nothing]}), median of the rounds")
}

crowdText=$(printf "%'d" "$crowd" 2>/dev/null || echo "$crowd")
wanted rename && rename_jobs
wanted depth && depth_jobs
wanted crowd && crowd_jobs
wanted transfer && transfer_jobs
wanted single && single_jobs
wanted startup && startup_jobs
wanted memory && memory_jobs

# ---- report ----------------------------------------------------------------------------

echo "VORNIKAT whole-program benchmarks: $(nproc) cores, $runs runs per figure (median), $(date +%F)"
echo
printf '%-38s %7s  %-24s %8s %7s %8s %7s\n' job files tool seconds "x floor" "cpu s" "x floor"
printf '%s\n' "${rows[@]}"
echo
[ ${#growth[@]} -gt 0 ] && printf '%s\n' "${growth[@]}"
[ ${#summary[@]} -gt 0 ] && printf '%s\n' "${summary[@]}"
[ ${#memory[@]} -gt 0 ] && printf '%s\n' "${memory[@]}"
for note in "${notes[@]}"; do echo "note: $note"; done
echo "note: patterns are quoted so that the shell hands them to vornikat unexpanded;"
echo "      -s and -d give at most 1,000 and 702 names per pattern, so the large jobs use -j and -f."
