#!/usr/bin/env bash
# Whole-program benchmarks: vornikat side by side with the floor (bench/floor.c,
# the system calls a careful tool needs) and with the tools people use instead.
# Every run gets a fresh fixture in a temporary folder; each figure is the median
# of several runs, in seconds, with its ratio to the floor.
#
# usage: bench/suite.sh [--build DIR] [--quick] [--runs R]
#   --build DIR  where vornikat and command.com are built (default: build)
#   --quick      1,000 and 10,000 files only, a crowd of 10,000, 3 runs
#   --runs R     runs per figure (default 5, 3 at 100,000 files; 3 with --quick)
# The loops that start one process per file run once at 10,000 files and more.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
source=$(cd "$here/.." && pwd)
build=build
quick=0
runs=
while [ $# -gt 0 ]; do
    case $1 in
    --build) build=$2; shift 2 ;;
    --quick) quick=1; shift ;;
    --runs) runs=$2; shift 2 ;;
    -h | --help) sed -n '2,12p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "suite.sh: unknown option $1" >&2; exit 2 ;;
    esac
done
case $build in /*) ;; *) build=$source/$build ;; esac
if [ $quick = 1 ]; then
    sizes="1000 10000"; crowd=10000; runs=${runs:-3}
else
    sizes="1000 10000 100000"; crowd=100000; runs=${runs:-5}
fi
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
floor=$tools/floor
make_files=$tools/make_files

# The drives: C is the fixture folder, D a second folder; copies go through
# the project's own interpreter.
root=$work/c
export VORNIKAT_DRIVE_C=$root VORNIKAT_DRIVE_D=$work/d COMSPEC=$build/command.com
unset DEBUG

dayOfYear=$(printf '%03d' $((10#$(date +%j) - 1)))
monthDay=$(date +%m%d)

have() { command -v "$1" >/dev/null 2>&1; }
if ! have file-rename && ! have mmv && have apt-get && [ "$(id -u)" = 0 ]; then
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

declare -A at atc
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
growth=()
if [[ " $sizes " == *" 100000 "* ]]; then
    for scheme in j t; do
        growth+=("$(printf 'growth 10,000 -> 100,000, %-6s time(100k)/time(10k)/10:  vornikat %s (cpu %s)   floor %s (cpu %s)' \
            "-$scheme" "$(ratio "${at[$scheme,100000]}" "$((${at[$scheme,10000]} * 10))")" \
            "$(ratio "${atc[$scheme,100000]}" "$((${atc[$scheme,10000]} * 10))")" \
            "$(ratio "${at[$scheme,floor,100000]}" "$((${at[$scheme,floor,10000]} * 10))")" \
            "$(ratio "${atc[$scheme,floor,100000]}" "$((${atc[$scheme,floor,10000]} * 10))")")")
    done
fi

# ---- -s and -h: 1,000 files of one pattern into an empty or a crowded folder -------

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
h_program() { "$program" 'FRED.*' -s -h -p:\\OUT; }
h_floor() { "$floor" -p ../OUT 'FRED.*' h; }

crowdText=$(printf "%'d" "$crowd" 2>/dev/null || echo "$crowd")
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
        time_job setup_$place ${scheme}_floor; floorUs=$result; floorCpu=$cpuResult
        row "$label, $where" 1000 floor "$floorUs" "$floorUs" "$floorCpu" "$floorCpu"
        time_job setup_$place ${scheme}_program; at[$scheme,$place]=$result; atc[$scheme,$place]=$cpuResult
        row "$label, $where" 1000 vornikat "$result" "$floorUs" "$cpuResult" "$floorCpu"
    done
done

# The -h scan runs once per run, before the first file: with -v it says so
# once per scan.
rm -rf "$root" "$work/d"
mkdir -p "$root" "$work/d"
setup_numbers
scans=$("$program" 'FRED.*' -s -h -v -p:\\OUT | tr '\r' '\n' | grep -c '^Scanning' || true)
cd "$work"

# ---- -d over 702 files -----------------------------------------------------------

setup_letters() { mkdir "$root/L"; "$make_files" "$root/L" 'X%03ld.DAT' 0 702; cd "$root/L"; }
d_program() { "$program" 'X*.DAT' -d:md; }
d_floor() { "$floor" 'X*.DAT' d "$monthDay"; }
time_job setup_letters d_floor; floorUs=$result; floorCpu=$cpuResult
row "-d:md, 702 files" 702 floor "$floorUs" "$floorUs" "$floorCpu" "$floorCpu"
time_job setup_letters d_program
row "-d:md, 702 files" 702 vornikat "$result" "$floorUs" "$cpuResult" "$floorCpu"

# ---- moving and copying 1,000 files to drive D ----------------------------------

setup_copy() { mkdir "$root/SRC" "$work/d/OUT"; "$make_files" "$root/SRC" 'F%07ld.DAT' 0 1000 4096; cd "$root/SRC"; }
out=$work/d/OUT
move_program() { "$program" 'F*.DAT' -j -p:D:\\OUT; }
move_floor() { "$floor" -m -p "$out" 'F*.DAT' j "$dayOfYear"; }
move_loop() { local f; for f in F*.DAT; do cp -n -- "$f" "$out/${f%.DAT}.$dayOfYear" && rm -- "$f"; done; }
move_cp() { cp -n -- F*.DAT "$out/" && rm -- F*.DAT; }
copy_program() { "$program" 'F*.DAT' -j -c -p:D:\\OUT; }
copy_floor() { "$floor" -c -p "$out" 'F*.DAT' j "$dayOfYear"; }
copy_loop() { local f; for f in F*.DAT; do cp -n -- "$f" "$out/${f%.DAT}.$dayOfYear"; done; }
copy_cp() { cp -n -- F*.DAT "$out/"; }
for kind in move copy; do
    label="move to D:, 1,000 files"
    [ $kind = copy ] && label="-c to D:, 1,000 files"
    time_job setup_copy ${kind}_floor; floorUs=$result; floorCpu=$cpuResult
    row "$label" 1000 "floor (in-process)" "$floorUs" "$floorUs" "$floorCpu" "$floorCpu"
    time_job setup_copy ${kind}_program; at[$kind,program]=$result; atc[$kind,program]=$cpuResult
    row "$label" 1000 vornikat "$result" "$floorUs" "$cpuResult" "$floorCpu"
    time_job setup_copy ${kind}_loop; at[$kind,loop]=$result; atc[$kind,loop]=$cpuResult
    row "$label" 1000 "cp -n$([ $kind = move ] && echo ' + rm') loop" "$result" "$floorUs" "$cpuResult" "$floorCpu"
    time_job setup_copy ${kind}_cp
    row "$label" 1000 "one cp$([ $kind = move ] && echo ' + one rm') call" "$result" "$floorUs" "$cpuResult" "$floorCpu"
done

# ---- the manual --------------------------------------------------------------------

manual=$source/src/help/manual.txt
batch=100
setup_none() { cd "$root"; }
help_program() { local i; for ((i = 0; i < batch; i++)); do "$program" -? >/dev/null || true; done; }
help_cat() { local i; for ((i = 0; i < batch; i++)); do cat "$manual" >/dev/null; done; }
time_job setup_none help_cat; catUs=$result; catCpu=$cpuResult
time_job setup_none help_program; helpUs=$result; helpCpu=$cpuResult
row "manual, $batch prints (x cat)" "-" "cat manual.txt" "$catUs" "$catUs" "$catCpu" "$catCpu"
row "manual, $batch prints (x cat)" "-" "vornikat -?" "$helpUs" "$catUs" "$helpCpu" "$catCpu"

# ---- peak memory (one extra untimed run each) ---------------------------------------

memory=()
if [ -x /usr/bin/time ]; then
    for n in $sizes; do
        setup_rename
        kb=$(/usr/bin/time -f %M "$program" 'F*.DAT' -j 2>&1 >/dev/null | tail -1)
        cd "$work"; rm -rf "$root"; mkdir -p "$root"
        memory+=("$(printf 'peak memory, -j over %7s files: %6s KiB' "$n" "$kb")")
    done
fi

# ---- report ----------------------------------------------------------------------------

echo "VORNIKAT whole-program benchmarks: $(nproc) cores, $runs runs per figure (median), $(date +%F)"
echo
printf '%-38s %7s  %-24s %8s %7s %8s %7s\n' job files tool seconds "x floor" "cpu s" "x floor"
printf '%s\n' "${rows[@]}"
echo
[ ${#growth[@]} -gt 0 ] && printf '%s\n' "${growth[@]}"
both() { echo "$(ratio "${at[$1]}" "${at[$2]}") (cpu $(ratio "${atc[$1]}" "${atc[$2]}"))"; }
printf 'crowded / empty (%s others / none):  -s %s   -s -h %s\n' "$crowdText" \
    "$(both s,crowd s,empty)" "$(both h,crowd h,empty)"
printf 'crowded / not (%s others + 500 numbers / 500 numbers):  -s %s   -s -h %s\n' "$crowdText" \
    "$(both s,crowded s,numbers)" "$(both h,crowded h,numbers)"
echo "-h scans in one run of 1,000 files (from -v): $scans"
printf 'vornikat / cp loop:  move %s   copy %s\n' "$(both move,program move,loop)" "$(both copy,program copy,loop)"
printf 'vornikat -? / cat:  %s (cpu %s)\n' "$(ratio "$helpUs" "$catUs")" "$(ratio "$helpCpu" "$catCpu")"
[ ${#memory[@]} -gt 0 ] && printf '%s\n' "${memory[@]}"
for note in "${notes[@]}"; do echo "note: $note"; done
echo "note: patterns are quoted so that the shell hands them to vornikat unexpanded;"
echo "      -s and -d give at most 1,000 and 702 names per pattern, so the large jobs use -j and -f."
