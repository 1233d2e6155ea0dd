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
#   --only GROUPS          some of rename,crowd,transfer,startup (default: all)
# The loops that start one process per file run once at 10,000 files and more;
# transfers run once at 100,000 files.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
source=$(cd "$here/.." && pwd)
build=build
quick=0
runs=
sizes=
transferSizes=
only=rename,crowd,transfer,startup
while [ $# -gt 0 ]; do
    case $1 in
    --build) build=$2; shift 2 ;;
    --quick) quick=1; shift ;;
    --runs) runs=$2; shift 2 ;;
    --sizes) sizes=$2; shift 2 ;;
    --transfer-sizes) transferSizes=$2; shift 2 ;;
    --only) only=$2; shift 2 ;;
    -h | --help) sed -n '2,17p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "suite.sh: unknown option $1" >&2; exit 2 ;;
    esac
done
case $build in /*) ;; *) build=$source/$build ;; esac
if [ $quick = 1 ]; then
    sizes=${sizes:-"1000 10000"}; crowd=10000; runs=${runs:-3}
else
    sizes=${sizes:-"1000 10000 100000"}; crowd=100000; runs=${runs:-5}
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
    local scheme label r loopRuns floorUs floorCpu
    for scheme in j t; do
        label="rename, -j"
        [ $scheme = t ] && label="rename, -f:S.E"
        for n in $sizes; do
            r=$runs
            [ "$n" -ge 100000 ] && r=$bigRuns
            time_job setup_rename ${scheme}_floor $r; floorUs=$result; floorCpu=$cpuResult; at[$scheme,floor,$n]=$result; atc[$scheme,floor,$n]=$cpuResult
            row "$label" "$n" floor "$floorUs" "$floorUs" "$floorCpu" "$floorCpu"
            time_job setup_rename ${scheme}_program $r; at[$scheme,$n]=$result; atc[$scheme,$n]=$cpuResult
            row "$label" "$n" vornikat "$result" "$floorUs" "$cpuResult" "$floorCpu"
            # One process per file: at 10,000 files and more, one run takes long enough.
            loopRuns=$r
            [ "$n" -ge 10000 ] && loopRuns=1
            time_job setup_rename ${scheme}_mv $loopRuns
            row "$label" "$n" "mv -n loop$([ $loopRuns = 1 ] && echo ' (1 run)')" "$result" "$floorUs" "$cpuResult" "$floorCpu"
            if [ -n "$perlRename" ]; then
                time_job setup_rename ${scheme}_perl $r; row "$label" "$n" "perl rename" "$result" "$floorUs" "$cpuResult" "$floorCpu"
            fi
            if [ $scheme = j ] && have mmv; then
                time_job setup_rename j_mmv $r; row "$label" "$n" mmv "$result" "$floorUs" "$cpuResult" "$floorCpu"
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
    local label=$1 files=$2 setup=$3 job=$4 floorUs floorCpu
    time_job "$setup" ${job}_floor; floorUs=$result; floorCpu=$cpuResult
    row "$label" "$files" floor "$floorUs" "$floorUs" "$floorCpu" "$floorCpu"
    if declare -F ${job}_fair >/dev/null; then
        time_job "$setup" ${job}_fair; floorUs=$result; floorCpu=$cpuResult
        row "$label" "$files" "fair floor (x fair)" "$floorUs" "$floorUs" "$floorCpu" "$floorCpu"
    fi
    time_job "$setup" ${job}_program
    row "$label" "$files" "vornikat$(declare -F ${job}_fair >/dev/null && echo ' (x fair)')" "$result" "$floorUs" "$cpuResult" "$floorCpu"
    at[$job,$setup]=$result; atc[$job,$setup]=$cpuResult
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
    local kind where label r floorUs floorCpu base
    for kind in copy move; do
        for where in same other; do
            label="-c"
            [ $kind = move ] && label="move"
            [ $where = same ] && label="$label, same folder" || label="$label, to D:\\OUT"
            for n in $transferSizes; do
                r=$runs
                [ "$n" -ge 10000 ] && r=$bigRuns
                [ "$n" -ge 100000 ] && r=1
                time_job setup_transfer ${kind}_${where}_floor $r; floorUs=$result; floorCpu=$cpuResult
                row "$label" "$n" "floor$([ $kind = move ] && echo ' + 2 fsyncs')" "$floorUs" "$floorUs" "$floorCpu" "$floorCpu"
                if [ $kind = move ]; then
                    time_job setup_transfer ${kind}_${where}_bare $r
                    row "$label" "$n" "floor, no fsync" "$result" "$floorUs" "$cpuResult" "$floorCpu"
                fi
                time_job setup_transfer ${kind}_${where}_program $r; at[$kind,$where,$n]=$result; atc[$kind,$where,$n]=$cpuResult
                row "$label" "$n" vornikat "$result" "$floorUs" "$cpuResult" "$floorCpu"
                if [ $kind = move ] && [ $where = other ]; then
                    time_job setup_transfer move_other_verified $r
                    row "$label" "$n" "vornikat, verify=content" "$result" "$floorUs" "$cpuResult" "$floorCpu"
                    summary+=("$(printf 'move to D:\\OUT at %s, --verify=content / plain:  %s' "$n" \
                        "$(ratio "$result" "${at[$kind,$where,$n]}")")")
                fi
                if [ $kind = copy ] && have mmv; then
                    time_job setup_transfer ${kind}_${where}_mmv $r; at[$kind,$where,mmv,$n]=$result
                    row "$label" "$n" "mmv -c" "$result" "$floorUs" "$cpuResult" "$floorCpu"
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
    time_job setup_none start_cat; local catUs=$result catCpu=$cpuResult
    row "manual, $batch starts (x cat)" "-" "cat manual.txt" "$catUs" "$catUs" "$catCpu" "$catCpu"
    time_job setup_none start_help
    row "manual, $batch starts (x cat)" "-" "vornikat -?" "$result" "$catUs" "$cpuResult" "$catCpu"
    summary+=("vornikat -? / cat, by posix_spawn:  $(ratio "$result" "$catUs") (cpu $(ratio "$cpuResult" "$catCpu"))")
    time_job setup_none start_true; local trueUs=$result trueCpu=$cpuResult
    row "no match, $batch starts (x true)" "-" "true" "$trueUs" "$trueUs" "$trueCpu" "$trueCpu"
    time_job setup_none start_nothing
    row "no match, $batch starts (x true)" "-" "vornikat NOFILE.* -j" "$result" "$trueUs" "$cpuResult" "$trueCpu"
    summary+=("vornikat (matches nothing) / true, by posix_spawn:  $(ratio "$result" "$trueUs") (cpu $(ratio "$cpuResult" "$trueCpu"))")
}

crowdText=$(printf "%'d" "$crowd" 2>/dev/null || echo "$crowd")
wanted rename && rename_jobs
wanted crowd && crowd_jobs
wanted transfer && transfer_jobs
wanted startup && startup_jobs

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
