#!/usr/bin/env bash
# The DOS end-to-end suite: every case of cases.txt runs with the Linux build
# (build/vornikat, build/command.com) and with build-dos/VORNIKAT.EXE in one
# headless DOSBox session per mode, on the same files:
#   folder  C: and D: are DOSBox folder drives on each case's folders
#   fat     C: is a FAT floppy image, filled and read back with mtools, whose
#           directory slots DOS reads live; D: is a folder drive: DOSBox 0.74
#           shares one FAT sector buffer among its image drives, so a delete
#           on one corrupts the next allocation on another (seen: two moves
#           from D: to C: gave both copies the second file's bytes)
# The program's own lines (the interpreters' COPY lines differ and are left
# out), the exit status (an IF ERRORLEVEL ladder) and the resulting files must
# agree; every line VORNIKAT.EXE prints must end in CR LF. The heap and stack
# peaks of all the runs must stay inside the reserves the link sets aside.
# Run by tests/dos/lowmem.S with too little memory, the program must refuse
# with its message; with less than a full data segment but enough, it must
# work; with a large environment in a small block, it must end before its
# first file. With Ctrl-Break pressed during a run, through the BIOS
# (tests/dos/breakin.S) or through DOS's INT 23h (tests/dos/dosfault.S), it
# must stop between two files; with drive B not ready (INT 24h, dosfault.S)
# each call on B must fail with one line and nothing be lost.
#   tests/dos/run.sh [folder] [fat]      (both modes when none is named)
# Needs dosbox and mtools; build both programs first (scripts/build-dos.sh and
# the normal CMake build).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/../.." && pwd)
exe=$repo/build-dos/VORNIKAT.EXE
elf=$repo/build-dos/VORNIKAT.ELF
linux=$repo/build/vornikat
interpreter=$repo/build/command.com
modes=("$@")
[ ${#modes[@]} -gt 0 ] || modes=(folder fat)
for program in "$exe" "$linux" "$interpreter"; do
  [ -s "$program" ] || { echo "run.sh: $program is missing; build it first" >&2; exit 2; }
done

work=$(mktemp -d /tmp/vornikat-dos.XXXXXX)
[ -n "${VORNIKAT_DOS_KEEP:-}" ] || trap 'rm -rf "$work"' EXIT
passed=0
failed=0
skipped=0

trim() { local text=$1; text=${text#"${text%%[![:space:]]*}"}; echo "${text%"${text##*[![:space:]]}"}"; }

descriptions=() caseModes=() environments=() fileLists=() directories=() argumentLines=()
while IFS= read -r line; do
  [[ -z "${line// }" || "$line" == \#* ]] && continue
  IFS='|' read -r -a field <<< "$line"
  if [ "$(trim "${field[0]}")" = skip ]; then
    echo "skipped: $(trim "${field[1]}") ($(trim "${field[2]}"))"
    skipped=$((skipped + 1))
    continue
  fi
  descriptions+=("$(trim "${field[0]}")")
  caseModes+=("$(trim "${field[1]}")")
  environments+=("$(trim "${field[2]}")")
  fileLists+=("$(trim "${field[3]}")")
  directories+=("$(trim "${field[4]}")")
  argumentLines+=("$(trim "${field[5]:-}")")
done < "$here/cases.txt"

# Makes a case's folders c and d under $1 from its file list.
make_tree() {
  local root=$1 item name content
  mkdir -p "$root/c" "$root/d"
  for item in $2; do
    name=${item%%=*}
    if [[ "$name" == */ ]]; then mkdir -p "$root/$name"; continue; fi
    content=${item#*=}
    mkdir -p "$(dirname "$root/$name")"
    printf '%s' "${content%!ro}" > "$root/$name"
    [[ "$content" == *!ro ]] && chmod a-w "$root/$name"
  done
  return 0
}

# Every file and directory below a folder, with the files' contents.
tree_of() {
  (cd "$1" && find . -mindepth 1 | LC_ALL=C sort | while read -r entry; do
    if [ -d "$entry" ]; then echo "$entry/"; else echo "$entry=$(cat "$entry")"; fi
  done)
}

# The program's own lines: the interpreters' COPY reports are left out
# (ours: "        1 File(s) copied" and its errors; DOSBox's: " NAME" per file and "Copy failure").
program_lines() {
  tr -d '\r' | grep -v -E 'File\(s\) copied|^ [^ ]+$|^(File not found|Path not found|File exists|Access denied|Cannot copy|Copy failure)' |
    same_rename_codes || true
}

# A rename into a missing directory is error 3 (path not found) in DOS and in
# the Linux build; DOSBox answers it with 2 (file not found). E010's code 2 is
# read as 3 on both sides, so that only this known difference is let pass.
same_rename_codes() { sed -E 's/^(E010:- .* failed, code )2$/\13/'; }

whole_text() { tr -d '\r' | same_rename_codes; }

dos_directory() {  # "c/SUB/X" gives "C:" and "\SUB\X"
  local drive=${1%%/*} rest=
  [[ "$1" == */* ]] && rest=${1#*/}
  echo "${drive^^}: \\${rest//\//\\}"
}

run_linux() {
  local i=$1 root=$2
  local -a args=() env=(PATH=/usr/bin:/bin "VORNIKAT_DRIVE_C=$root/c" "VORNIKAT_DRIVE_D=$root/d"
                       "COMSPEC=$interpreter")
  read -r -a args <<< "${argumentLines[$i]}"
  [ -n "${environments[$i]}" ] && env+=("${environments[$i]}")
  set +e
  (cd "$root/${directories[$i]}" && env -i "${env[@]}" "$linux" "${args[@]}") \
    > "$root.out" 2> "$root.err"
  echo $? > "$root.rc"
  set -e
}

# The batch lines of one case: mount its drives, run, note the status.
batch_case() {
  local i=$1 mode=$2 root=$3 drive
  for drive in c d; do
    echo "mount -u $drive > NUL"
    if [ "$mode" = fat ] && [ "$drive" = c ]; then
      echo "imgmount $drive $root-$drive.img -t floppy > NUL"
    else
      echo "mount $drive $root/$drive > NUL"
    fi
  done
  read -r drive directory <<< "$(dos_directory "${directories[$i]}")"
  [ -n "${environments[$i]}" ] && echo "set ${environments[$i]}"
  echo "$drive"
  echo "cd $directory"
  # A batch file reads %x% as a variable: %% stands for the % typed.
  echo "E:\\VORNIKAT.EXE ${argumentLines[$i]//%/%%} > E:\\OUT\\$i.OUT"
  echo "call E:\\STATUS.BAT $i"
  [ -n "${environments[$i]}" ] && echo "set ${environments[$i]%%=*}="
  echo "e:"
}

status_batch() {
  local n
  echo "@echo off"
  for ((n = 255; n >= 0; n--)); do echo "if errorlevel $n goto s$n"; done
  for ((n = 255; n >= 0; n--)); do printf ':s%d\r\necho %d> E:\\OUT\\%%1.RC\r\ngoto end\r\n' $n $n; done
  echo ":end"
}

# Fills a FAT floppy image from a folder, names in sorted order, read-only kept.
make_image() {
  local image=$1 folder=$2 entry
  mkfs.fat -C "$image" 1440 > /dev/null
  (cd "$folder" && find . -mindepth 1 | LC_ALL=C sort | while read -r entry; do
    entry=${entry#./}
    if [ -d "$entry" ]; then
      mmd -i "$image" "::/$entry"
    else
      mcopy -i "$image" "$entry" "::/$entry"
      # The mode, not test -w: as root every file is writable.
      [[ "$(stat -c %A "$entry")" == *w* ]] || mattrib -i "$image" +r "::/$entry"
    fi
  done)
}

read_image() {
  local image=$1 folder=$2
  rm -rf "$folder"
  mkdir -p "$folder"
  MTOOLS_NO_VFAT=1 mcopy -s -n -i "$image" "::/*" "$folder/" 2> /dev/null || true
}

compare_case() {
  local i=$1 mode=$2 lin=$3 dos=$4 problems=()
  local raw=$dos.raw
  if [ ! -f "$raw" ]; then
    problems+=("VORNIKAT.EXE left no output file")
  else
    if [ -s "$raw" ] && [ "$(tr -cd '\n' < "$raw" | wc -c)" != "$(grep -c $'\r$' "$raw")" ]; then
      problems+=("a line without CR LF")
    fi
    if [ "$(tail -c 1 "$lin.out" | od -An -c | tr -d ' ')" = '\n' ] &&
      [ "$(tail -c 2 "$raw" | od -An -c | tr -d ' ')" != '\r\n' ]; then
      problems+=("the output does not end in CR LF")
    fi
    # Without an interpreter's line on either side the whole text must agree
    # (so -? shows the whole manual), else the program's own lines.
    local filter=program_lines
    grep -q 'File(s) copied' "$lin.out" || filter=whole_text
    if ! diff <($filter < "$lin.out") <($filter < "$raw") > "$dos.diff"; then
      problems+=("output differs:"$'\n'"$(head -20 "$dos.diff" | cut -c1-200 | sed 's/^/      /')")
    fi
  fi
  local linStatus dosStatus
  linStatus=$(cat "$lin.rc")
  dosStatus=$(tr -d '\r ' < "$dos.rc" 2> /dev/null || echo none)
  [ "$linStatus" = "$dosStatus" ] || problems+=("exit status $dosStatus, Linux $linStatus")
  [ -s "$lin.err" ] && problems+=("the Linux build wrote to standard error: $(cat "$lin.err")")
  if ! diff <(tree_of "$lin") <(tree_of "$dos") > "$dos.tree.diff"; then
    problems+=("files differ (< Linux, > DOS):"$'\n'"$(head -20 "$dos.tree.diff" | cut -c1-200 | sed 's/^/      /')")
  fi
  count_check "FAILED [$mode] ${descriptions[$i]}: ${argumentLines[$i]}" "${problems[@]}"
}

# A check with no problems passes; else it fails, and HEADING is printed
# with one indented line a problem.
#   count_check HEADING [PROBLEM...]
count_check() {
  local heading=$1
  shift
  if [ $# -eq 0 ]; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    echo "$heading"
    printf '    %s\n' "$@"
  fi
}

dosbox_config() {
  cat <<CONF
[sdl]
output=surface
[cpu]
cycles=max
[mixer]
nosound=true
[speaker]
pcspeaker=false
tandy=off
[serial]
serial1=disabled
serial2=disabled
[autoexec]
mount e $1
e:
call RUN.BAT
exit
CONF
}

run_mode() {
  local mode=$1 base=$work/$1 i
  local e=$base/e
  mkdir -p "$e/OUT" "$base/home"
  cp "$exe" "$e/VORNIKAT.EXE"
  status_batch | sed 's/$/\r/' > "$e/STATUS.BAT"
  {
    echo "@echo off"
    echo "set VKMEMORY=E:\\MEM.LOG"
    for i in "${!descriptions[@]}"; do
      [[ "${caseModes[$i]}" == both || "${caseModes[$i]}" == "$mode" ]] || continue
      make_tree "$base/lin/$i" "${fileLists[$i]}"
      make_tree "$base/dos/$i" "${fileLists[$i]}"
      run_linux "$i" "$base/lin/$i"
      if [ "$mode" = fat ]; then
        make_image "$base/dos/$i-c.img" "$base/dos/$i/c"
      fi
      batch_case "$i" "$mode" "$base/dos/$i"
    done
    if [ "$mode" = folder ]; then
      low_memory_batch
      helper breakin
      helper dosfault
      break_batch "$base/break" BREAK BREAKIN.COM
      break_batch "$base/break23" BREAK23 "DOSFAULT.COM B"
      critical_batch "$base/critical"
    fi
  } | sed 's/$/\r/' > "$e/RUN.BAT"
  dosbox_config "$e" > "$base/dosbox.conf"
  HOME=$base/home SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
    timeout 300 dosbox -conf "$base/dosbox.conf" -exit -noconsole < /dev/null > "$base/dosbox.log" 2>&1 ||
    echo "run.sh: DOSBox ended with status $? in mode $mode"
  for i in "${!descriptions[@]}"; do
    [[ "${caseModes[$i]}" == both || "${caseModes[$i]}" == "$mode" ]] || continue
    if [ "$mode" = fat ]; then
      read_image "$base/dos/$i-c.img" "$base/dos/$i/c"
    fi
    cp "$e/OUT/$i.OUT" "$base/dos/$i.raw" 2> /dev/null || true
    cp "$e/OUT/$i.RC" "$base/dos/$i.rc" 2> /dev/null || true
    compare_case "$i" "$mode" "$base/lin/$i" "$base/dos/$i"
  done
  check_memory "$mode" "$e/MEM.LOG"
  if [ "$mode" = folder ]; then
    check_low_memory "$e"
    check_break "$e" "$base/break" BREAK "the BIOS's INT 1Bh"
    check_break "$e" "$base/break23" BREAK23 "DOS's INT 23h"
    check_critical "$e" "$base/critical"
  fi
}

# VORNIKAT.EXE run by LOWMEM.COM with room for its image and start-up stack
# only, and with enough but less than a full data segment. The memory left
# for it also holds its environment's copy and two arena headers: 32
# paragraphs above the least it needs.
low_memory_batch() {
  local base=$(( 0x10 + $(reserve vornikat_data_paragraph) ))
  local image=$(( base + $(reserve vornikat_start_sp) / 16 ))
  local needed=$(( base + $(reserve vornikat_paragraphs_needed) + 32 ))
  local full=$(( base + 0x1000 ))
  [ "$needed" -lt "$full" ] || { echo "run.sh: no room for a low-memory run below a full segment" >&2; exit 2; }
  # M: a 3000-byte environment, whose copy on the heap takes the room of its
  # string's growth (a block of each size up to 3840 bytes); measured, with
  # 80 to 165 paragraphs more than the least the program needs that leaves
  # the heap's end inside its reserve: 120 puts it in the middle.
  local pad=3000
  local padded=$(( needed + (pad + 64) / 16 + 1 + 120 ))
  helper lowmem --defsym low_paragraphs=$(( (image + needed) / 2 )) --defsym high_paragraphs=$needed \
    --defsym pad_bytes=$pad --defsym padded_paragraphs=$padded
  mkdir -p "$e/OOM"
  printf 'a' > "$e/OOM/A.DAT"
  printf 'b' > "$e/OOM/B.DAT"
  echo "e:"
  echo "LOWMEM L -? > E:\\OUT\\LOWL.OUT"
  echo "call E:\\STATUS.BAT LOWL"
  echo "LOWMEM H -? > E:\\OUT\\LOWH.OUT"
  echo "call E:\\STATUS.BAT LOWH"
  echo "LOWMEM M OOM\\*.DAT -s -v > E:\\OUT\\LOWM.OUT"
  echo "call E:\\STATUS.BAT LOWM"
}

# A helper as DOS assembles it: tests/dos/NAME.S into E:\NAME.COM, with
# tests/dos on the include path for the macros the helpers share (exec.inc);
# the assembler's own options (--defsym) may follow the name.
helper() {
  as --32 -I "$here" "${@:2}" -o "$work/$1.o" "$here/$1.S"
  ld -m elf_i386 -N -Ttext=0x100 -e _start --no-warn-rwx-segments -o "$work/$1.elf" "$work/$1.o"
  objcopy -O binary "$work/$1.elf" "$e/${1^^}.COM"
}

# 500 copies with Ctrl-Break pressed as soon as the run is under way: by
# BREAKIN.COM through the BIOS's INT 1Bh (label BREAK), and by DOSFAULT.COM
# through DOS's INT 23h at a status check (label BREAK23).
break_batch() {
  local root=$1 label=$2 command=$3 n
  mkdir -p "$root/c" "$root/d"
  for ((n = 100; n < 600; n++)); do printf 'file %d' $n > "$root/c/A$n.DAT"; done
  mount_drives "$root"
  echo "E:\\$command *.DAT -s -c -v > E:\\OUT\\$label.OUT"
  echo "call E:\\STATUS.BAT $label"
  echo "e:"
}

mount_drives() {
  echo "mount -u c > NUL"
  echo "mount c $1/c > NUL"
  echo "mount -u d > NUL"
  echo "mount d $1/d > NUL"
  echo "c:"
  echo "cd \\"
}

# The run ended between two files: every file it reports is copied whole,
# nothing else was made, and the last line says why it stopped.
check_break() {
  local e=$1 root=$2 label=$3 how=$4 problems=() copies processed line
  local out=$work/$label.out
  tr -d '\r' < "$e/OUT/$label.OUT" > "$out" 2> /dev/null || true
  [ "$(tr -d '\r ' < "$e/OUT/$label.RC" 2> /dev/null)" = 3 ] || problems+=("status not 3")
  [ "$(tail -n 1 "$out")" = "Ctrl-Break: the run ends before the next file." ] ||
    problems+=("last line: $(tail -n 1 "$out")")
  copies=$(ls "$root/c" | grep -vc '\.DAT$' || true)
  processed=$(grep -c '^Processed ' "$out" || true)
  [ "$copies" -gt 0 ] && [ "$copies" -lt 500 ] || problems+=("$copies copies: the break came before or after the run")
  [ "$copies" = "$processed" ] || problems+=("$copies copies but $processed reported")
  while read -r line; do
    set -- $line
    cmp -s "$root/c/$2" "$root/c/$4" || problems+=("$4 is not a whole copy of $2")
  done < <(grep '^Processed ' "$out")
  count_check "FAILED [folder] Ctrl-Break ($how) between two files:" "${problems[@]}"
  if [ ${#problems[@]} -eq 0 ]; then
    echo "[folder] Ctrl-Break ($how) ended the run after $copies of 500 copies"
  fi
}

# Drive B not ready, as DOSFAULT.COM raises INT 24h for every call naming it:
# a search of B and a move to B.
critical_batch() {
  local root=$1
  mkdir -p "$root/c" "$root/d"
  printf 'payload' > "$root/c/A.DAT"
  mount_drives "$root"
  echo "E:\\DOSFAULT.COM C B:*.DAT -s > E:\\OUT\\CRIT1.OUT"
  echo "call E:\\STATUS.BAT CRIT1"
  echo "E:\\DOSFAULT.COM C A.DAT -s -p:B:\\ > E:\\OUT\\CRIT2.OUT"
  echo "call E:\\STATUS.BAT CRIT2"
  echo "e:"
}

# Each call on B reports the drive and fails, the program's handler answered
# Fail (else the status is 253), the search ends as on a drive that has
# nothing, and the move keeps its source.
check_critical() {
  local e=$1 root=$2 problems=() lin=$work/critical
  local line="Drive B: the drive is not ready; the call failed."
  mkdir -p "$lin/c"
  local linStatus
  set +e
  (cd "$lin/c" && env -i PATH=/usr/bin:/bin "VORNIKAT_DRIVE_C=$lin/c" "$linux" 'B:*.DAT' -s > "$lin.out")
  linStatus=$?
  set -e
  local search=$work/crit1.out move=$work/crit2.out
  tr -d '\r' < "$e/OUT/CRIT1.OUT" > "$search" 2> /dev/null || true
  tr -d '\r' < "$e/OUT/CRIT2.OUT" > "$move" 2> /dev/null || true
  diff -q <(echo "$line"; cat "$lin.out") "$search" > /dev/null ||
    problems+=("the search of B printed: $(cat "$search")")
  [ "$(tr -d '\r ' < "$e/OUT/CRIT1.RC" 2> /dev/null)" = "$linStatus" ] ||
    problems+=("the search of B: status $(tr -d '\r ' < "$e/OUT/CRIT1.RC" 2> /dev/null), Linux $linStatus")
  grep -qx "$line" "$move" || problems+=("the move to B did not report the drive")
  [ "$(tail -n 1 "$move")" = 'E009:- Copy of A.DAT to B:\A.000 failed.' ] ||
    problems+=("the move to B ended: $(tail -n 1 "$move")")
  [ "$(tr -d '\r ' < "$e/OUT/CRIT2.RC" 2> /dev/null)" = 0 ] ||
    problems+=("the move to B: status $(tr -d '\r ' < "$e/OUT/CRIT2.RC" 2> /dev/null)")
  [ "$(tree_of "$root")" = "$(printf './c/\n./c/A.DAT=payload\n./d/')" ] ||
    problems+=("files after the move: $(tree_of "$root" | tr '\n' ' ')")
  count_check "FAILED [folder] drive B not ready (INT 24h):" "${problems[@]}"
}

check_low_memory() {
  local e=$1 help=$work/help
  mkdir -p "$help/c" "$help/d"
  (cd "$help/c" && env -i PATH=/usr/bin:/bin "VORNIKAT_DRIVE_C=$help/c" "$linux" -? > "$help.out") || true
  local lowStatus highStatus
  lowStatus=$(tr -d '\r ' < "$e/OUT/LOWL.RC" 2> /dev/null || echo none)
  highStatus=$(tr -d '\r ' < "$e/OUT/LOWH.RC" 2> /dev/null || echo none)
  if [ "$lowStatus" = 8 ] && [ "$(head -c 28 "$e/OUT/LOWL.OUT")" = "VORNIKAT: not enough memory." ] &&
    [ "$(wc -l < "$e/OUT/LOWL.OUT")" = 2 ]; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    echo "FAILED [folder] room for the image only: status $lowStatus, output: $(head -c 300 "$e/OUT/LOWL.OUT" 2> /dev/null)"
  fi
  if [ "$highStatus" = 1 ] && diff -q "$help.out" <(tr -d '\r' < "$e/OUT/LOWH.OUT") > /dev/null; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    echo "FAILED [folder] less than a full data segment: status $highStatus, or -? did not print the whole manual"
  fi
  # Memory runs out on the heap: the run ends before its next file, and
  # nothing was renamed.
  local memoryStatus
  memoryStatus=$(tr -d '\r ' < "$e/OUT/LOWM.RC" 2> /dev/null || echo none)
  if [ "$memoryStatus" = 8 ] &&
    [ "$(tr -d '\r' < "$e/OUT/LOWM.OUT")" = "Out of memory: the run ends before the next file." ] &&
    [ "$(tree_of "$e/OOM")" = "$(printf './A.DAT=a\n./B.DAT=b')" ]; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    echo "FAILED [folder] out of memory: status $memoryStatus, output: $(head -c 300 "$e/OUT/LOWM.OUT" 2> /dev/null), files: $(tree_of "$e/OOM" | tr '\n' ' ')"
  fi
}

reserve() { echo $(( 16#$(nm "$elf" | awk -v name="$1" '$3 == name { print $1 }') )); }

check_memory() {
  local mode=$1 log=$2 heap stack heapReserve stackReserve
  heapReserve=$(reserve vornikat_heap_reserve)
  stackReserve=$(reserve vornikat_stack_reserve)
  if [ ! -s "$log" ]; then
    failed=$((failed + 1)); echo "FAILED [$mode] no memory log"; return
  fi
  heap=$(tr -d '\r' < "$log" | awk '$2 > m { m = $2 } END { print m + 0 }')
  stack=$(tr -d '\r' < "$log" | awk '$4 > m { m = $4 } END { print m + 0 }')
  echo "[$mode] peaks over $(wc -l < "$log") runs: heap $heap of $heapReserve bytes reserved, stack $stack of $stackReserve"
  if [ "$heap" -lt "$heapReserve" ] && [ "$stack" -lt "$stackReserve" ]; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1)); echo "FAILED [$mode] a peak is over its reserve"
  fi
}

# The archive: the program as built and the manual as a DOS text file.
check_archive() {
  local zip=$repo/build-dos/VORNIKAT.ZIP unpacked=$work/zip
  mkdir -p "$unpacked"
  if unzip -q -o "$zip" -d "$unpacked" && cmp -s "$unpacked/VORNIKAT.EXE" "$exe" &&
    [ "$(tr -d '\r' < "$unpacked/VORNIKAT.TXT")" = "$(cat "$repo/src/help/manual.txt")" ] &&
    [ "$(grep -c $'\r$' "$unpacked/VORNIKAT.TXT")" = "$(wc -l < "$unpacked/VORNIKAT.TXT")" ]; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1)); echo "FAILED VORNIKAT.ZIP does not hold the program and the manual in CR LF"
  fi
}

for mode in "${modes[@]}"; do run_mode "$mode"; done
check_archive
echo "$passed passed, $failed failed, $skipped skipped"
[ "$failed" -eq 0 ]
