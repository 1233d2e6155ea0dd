#!/usr/bin/env bash
# Cross-builds the native Windows program (vornikat.exe) and its unit tests
# into build-win/ with mingw-w64, runs the unit tests under Wine, and then
# vornikat.exe end to end, with Wine's cmd.exe as the command interpreter:
# first the checks below, then the end-to-end tables of tests/e2e, built as a
# host program in build-win/host and pointed at vornikat.exe:
#   scripts/test-windows.sh
# Needs cmake, ninja, g++ with GoogleTest, g++-mingw-w64-x86-64-posix, wine,
# wine64, googletest (the sources) and faketime; it installs them first
# (scripts/install-deps.sh windows), or without root names those missing.
#
# Wine runs in a fresh prefix in a temporary folder, removed afterwards. The
# drives are the folders c, d and e of one temporary folder: c is the
# prefix's drive C: (moved there; cmd.exe lives in it), d and e are mapped by
# symbolic links in the prefix's dosdevices folder. Each case below has its
# source tree in C:\TREE, the current directory; the tables empty the drives
# for each tree, leaving Wine's own folders on C:. Wine's Z: maps to /.
#
# Not run here: the drive variables (VORNIKAT_DRIVE_A to VORNIKAT_DRIVE_Z),
# which only the POSIX host reads; on Windows the drives are the system's own.
# The tables skip such cases, each saying why.
set -euo pipefail
# Wine maps the shared user data at a fixed address; with the address space
# randomised, another mapping now and then lies there first and that Wine
# process fails to start ("failed to map the shared user data: c0000018"),
# which showed as a unit test failing at once or a COPY through cmd.exe
# failing. Everything below runs with the randomisation off, which every
# child (Wine, its server, cmd.exe) inherits.
if [[ -z ${VORNIKAT_FIXED_LAYOUT-} ]]; then
  export VORNIKAT_FIXED_LAYOUT=1
  exec setarch "$(uname -m)" -R "$0" "$@"
fi
cd "$(dirname "$0")/.."
scripts/install-deps.sh windows
source=$PWD
buildDir=$source/build-win
runTimeout=60

work=$(mktemp -d)
export WINEPREFIX=$work/prefix
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
# An overwrite prompt of cmd.exe's COPY would wait forever for input.
unset COPYCMD

stop_wine() {
  timeout 60 wineserver -k </dev/null >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap stop_wine EXIT

drives=$work/drives
cRoot=$drives/c/TREE
dRoot=$drives/d

# All three streams go to the null device: Wine's services would otherwise
# hold the caller's output pipes open.
start_wine() {
  timeout 120 wineserver -p </dev/null >/dev/null 2>&1 || { echo "wineserver did not start" >&2; exit 1; }
  timeout 600 wineboot "$@" </dev/null >/dev/null 2>&1 || { echo "wineboot failed" >&2; exit 1; }
}
echo "Starting Wine in $WINEPREFIX"
mkdir -p "$WINEPREFIX" "$drives"
start_wine -i
# Wine's mount manager lists the drives when it starts: the drives are
# mapped with Wine stopped, and Wine started again to see them. Their folders
# stay; each case empties them.
timeout 60 wineserver -k </dev/null >/dev/null 2>&1 || true
mv "$WINEPREFIX/drive_c" "$drives/c"
ln -s "$drives/c" "$WINEPREFIX/drive_c"
for letter in d e; do
  mkdir -p "$drives/$letter"
  ln -sfn "$drives/$letter" "$WINEPREFIX/dosdevices/$letter:"
done
start_wine

# The manual tool runs under Wine during the build, so the prefix comes first.
cmake -S "$source" -B "$buildDir" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$source/cmake/mingw-w64.cmake" \
  -DVORNIKAT_TESTS=ON -DVORNIKAT_BENCHMARKS=OFF >/dev/null
cmake --build "$buildDir" -j"$(scripts/jobs.sh)" </dev/null
program=$buildDir/vornikat.exe

# The release archive: the program and its manual as text, nothing else.
cmake --build "$buildDir" --target package </dev/null >/dev/null
archive=$(ls "$buildDir"/vornikat-*-win64.zip)
contents=$(cd "$buildDir" && cmake -E tar tf "$archive" | sort | tr '\n' ' ')
if [ "$contents" != "vornikat.exe vornikat.txt " ]; then
  echo "test-windows.sh: $archive holds: $contents" >&2
  exit 1
fi
echo "Made $(basename "$archive"): $contents"

echo "Running the unit tests under Wine"
# A failure is reported at the end, after the end-to-end cases have run too.
unitTestsFailed=0
ctest --test-dir "$buildDir" --output-on-failure -j"$(nproc)" --timeout 120 </dev/null ||
  unitTestsFailed=1
mkdir -p "$cRoot"


# The trees' host path of a case path: c/... lies in C:\TREE, d/... on D:.
host_path() {
  case "$1" in
    c/*) printf '%s/%s' "$cRoot" "${1#c/}" ;;
    d/*) printf '%s/%s' "$dRoot" "${1#d/}" ;;
    *) echo "bad case path $1" >&2; exit 2 ;;
  esac
}

failures=0
caseName=
caseFailed=0
stderrAllowed=0
out=
err=
status=

fail() {
  caseFailed=1
  printf 'FAIL %s: %s\n' "$caseName" "$1"
  if [[ $# -gt 1 ]]; then printf '%s\n' "${@:2}" | sed 's/^/    /'; fi
}

finish_case() {
  if [[ -n $caseName ]]; then
    if [[ $caseFailed -eq 0 ]]; then printf 'ok   %s\n' "$caseName"; else failures=$((failures + 1)); fi
  fi
}

# Starts a case with empty trees.
begin() {
  finish_case
  caseName=$1
  caseFailed=0
  stderrAllowed=0
  chmod -R u+w "$cRoot" "$dRoot"
  find "$cRoot" "$dRoot" -mindepth 1 -delete
}

# file PATH CONTENT [read-only]
file() {
  local path
  path=$(host_path "$1")
  mkdir -p "$(dirname "$path")"
  printf '%s' "$2" >"$path"
  if [[ ${3:-} == read-only ]]; then chmod a-w "$path"; fi
}

dir() { mkdir -p "$(host_path "$1")"; }

# For a case whose cmd.exe reports a failed COPY on standard error.
allow_stderr() { stderrAllowed=1; }

# Runs vornikat.exe in C:\TREE with no input; sets out, err and status.
run() {
  local stdoutFile=$work/stdout stderrFile=$work/stderr
  status=0
  (cd "$cRoot" && timeout "$runTimeout" wine "$program" "$@" </dev/null >"$stdoutFile" 2>"$stderrFile") ||
    status=$?
  out=$(od -An -c "$stdoutFile" | tr -s ' ')
  err=$(cat "$stderrFile")
  if [[ $status -eq 124 ]]; then fail "timed out after ${runTimeout}s"; fi
  if [[ $stderrAllowed -eq 0 && -n $err ]]; then fail "standard error not empty" "$err"; fi
}

expect_status() {
  if [[ $status -ne $1 ]]; then fail "exit status $status, expected $1"; fi
}

# expect_out LINE...: standard output is exactly these lines, each ending in CR LF.
expect_out() {
  local expected
  if [[ $# -eq 0 ]]; then
    expected=""
  else
    expected=$(printf '%s\r\n' "$@" | od -An -c | tr -s ' ')
  fi
  if [[ $out != "$expected" ]]; then fail "standard output differs" "got:" "$out" "expected:" "$expected"; fi
}

# expect_line LINE: standard output holds this line, ending in CR LF.
expect_line() {
  if ! grep -qxF -- "$1"$'\r' "$work/stdout"; then fail "no line: $1"; fi
}

# Standard output has lines, and each ends in CR LF.
expect_crlf_only() {
  local lines crlfLines
  lines=$(tr -cd '\n' <"$work/stdout" | wc -c)
  crlfLines=$(grep -c $'\r$' "$work/stdout" || true)
  if [[ $lines -eq 0 || $lines -ne $crlfLines ]]; then
    fail "$lines lines, of which $crlfLines end in CR LF"
  fi
}

# Every entry of both trees: "c/DIR/" for a directory, "c/NAME=content" for a
# file, with " (read-only)" for a file without its owner's write bit.
tree_listing() {
  local letter root entry
  for letter in c d; do
    if [[ $letter == c ]]; then root=$cRoot; else root=$dRoot; fi
    (cd "$root" && find . -mindepth 1 | LC_ALL=C sort) | while read -r entry; do
      entry=${entry#./}
      if [[ -d $root/$entry ]]; then
        printf '%s/%s/\n' "$letter" "$entry"
      else
        local mark=""
        if [[ -z $(find "$root/$entry" -perm -u+w) ]]; then mark=" (read-only)"; fi
        printf '%s/%s=%s%s\n' "$letter" "$entry" "$(cat "$root/$entry")" "$mark"
      fi
    done
  done
}

# expect_tree ENTRY...: the trees hold exactly these entries (see tree_listing).
expect_tree() {
  local got expected
  got=$(tree_listing)
  expected=$(printf '%s\n' "$@" | LC_ALL=C sort)
  if [[ $got != "$expected" ]]; then fail "trees differ" "got:" "$got" "expected:" "$expected"; fi
}

# The date texts as names show them: years since 1900, and the day of the
# year counted from 000 for 1 January.
read_date() {
  dateText=$(date +%F)
  year=$(date +%y)
  monthDay=$(date +%m%d)
  dayOfYear=$(printf '%03d' $((10#$(date +%j) - 1)))
}

# run_dated ARG...: run with the date texts read just before; a run across
# midnight fails, saying why, rather than comparing with the wrong date.
run_dated() {
  read_date
  run "$@"
  local before=$dateText
  read_date
  if [[ $dateText != "$before" ]]; then
    fail "the date changed during the run: run the script again"
  fi
}

echo "Running vornikat.exe under Wine"

begin "-s renames in place, numbering on from one named file to the next with -a"
file c/THIS.DAT one
file c/THAT.DAT two
run THIS.DAT THAT.DAT -s -a:5 -v
expect_status 0
expect_out "Processed THIS.DAT to THIS.005 successfully." \
  "Processed THAT.DAT to THAT.006 successfully."
expect_tree c/THIS.005=one c/THAT.006=two

begin "-s takes the first free number, whatever the case of the host name"
file c/this.dat one
file c/THIS.000 taken
run this.dat -s
expect_status 0
expect_out
expect_tree c/THIS.000=taken c/THIS.001=one

begin "-d names after today's date with sequence letters"
file c/THIS.DAT one
run_dated THIS.DAT -d:ymd -v
expect_status 0
expect_out "Processed THIS.DAT to ${year}${monthDay}A.DAT successfully."
expect_tree "c/${year}${monthDay}A.DAT=one"

begin "a template with literal text, the name, the day of the year and the extension"
file c/THIS.DAT one
run_dated THIS.DAT "-f:[X]FJ.E" -v
expect_status 0
expect_out "Processed THIS.DAT to XTHIS${dayOfYear}.DAT successfully."
expect_tree "c/XTHIS${dayOfYear}.DAT=one"

begin "a template with the sequence number into a subdirectory"
file c/THIS.DAT one
dir c/SUB
run THIS.DAT -f:F.S -v -p:SUB
expect_status 0
expect_out "Processed THIS.DAT to SUB\\THIS.000 successfully."
expect_tree c/SUB/ c/SUB/THIS.000=one

begin "a move to another drive copies with cmd.exe and deletes the source"
file c/THIS.DAT payload
dir d/OUT
run THIS.DAT -s -v "-p:D:\\OUT"
expect_status 0
expect_out "Processed THIS.DAT to D:\\OUT\\THIS.000 successfully."
expect_tree d/OUT/ d/OUT/THIS.000=payload

begin "-c to another drive keeps the source"
file c/THIS.DAT payload
run THIS.DAT -s -c -v "-p:D:\\"
expect_status 0
expect_out "Processed THIS.DAT to D:\\THIS.000 successfully."
expect_tree c/THIS.DAT=payload d/THIS.000=payload

begin "-c on the same drive copies with cmd.exe"
file c/THIS.DAT payload
run THIS.DAT -s -c -v
expect_status 0
expect_out "Processed THIS.DAT to THIS.000 successfully."
expect_tree c/THIS.DAT=payload c/THIS.000=payload

begin "quoted names reach cmd.exe whole: & ^ ( ) in a directory name"
file c/THIS.DAT payload
dir "d/A&B^(C)"
run THIS.DAT -s -v "-p:D:\\A&B^(C)"
expect_status 0
expect_out "Processed THIS.DAT to D:\\A&B^(C)\\THIS.000 successfully."
expect_tree "d/A&B^(C)/" "d/A&B^(C)/THIS.000=payload"

begin "a name holding % is refused and nothing runs"
file c/THIS.DAT payload
dir "d/100%"
run THIS.DAT -s -v "-p:D:\\100%"
expect_status 0
expect_out "Character '%' not allowed in a copied name - D:\\100%\\THIS.000" \
  "E009:- Copy of THIS.DAT to D:\\100%\\THIS.000 failed."
expect_tree c/THIS.DAT=payload "d/100%/"

begin "a name holding ! is refused and nothing runs"
file c/THIS.DAT payload
dir "d/HI!"
run THIS.DAT -s -v "-p:D:\\HI!"
expect_status 0
expect_out "Character '!' not allowed in a copied name - D:\\HI!\\THIS.000" \
  "E009:- Copy of THIS.DAT to D:\\HI!\\THIS.000 failed."
expect_tree c/THIS.DAT=payload "d/HI!/"

begin "a move onto an existing destination is refused: COPY would overwrite it"
file c/THIS.DAT payload
file d/OLD.DAT older
run THIS.DAT "-f:[OLD.DAT]" -v "-p:D:\\"
expect_status 0
expect_out "File exists - D:\\OLD.DAT" "E009:- Copy of THIS.DAT to D:\\OLD.DAT failed."
expect_tree c/THIS.DAT=payload d/OLD.DAT=older

# COPY would put the file inside the directory, whose existence would then
# pass for the copy.
begin "a move onto the name of an existing directory deletes nothing"
file c/THIS.DAT payload
dir d/OUT
run THIS.DAT "-f:[OUT]" -v "-p:D:\\"
expect_status 0
expect_out "File exists - D:\\OUT" "E009:- Copy of THIS.DAT to D:\\OUT failed."
expect_tree c/THIS.DAT=payload d/OUT/

begin "-p naming a missing directory fails each file"
file c/THIS.DAT one
file c/THAT.DAT two
run THIS.DAT THAT.DAT -s -v "-p:\\NOSUCH"
expect_status 0
expect_out "E010:- Rename of THIS.DAT to \\NOSUCH\\THIS.000 failed, code 3" \
  "E010:- Rename of THAT.DAT to \\NOSUCH\\THAT.000 failed, code 3"
expect_tree c/THIS.DAT=one c/THAT.DAT=two

begin "a -c copy onto an existing name in the same directory is refused"
file c/THIS.DAT payload
file c/OLD.DAT older
run THIS.DAT "-f:[OLD.DAT]" -c -v
expect_status 0
expect_out "File exists - OLD.DAT" "E009:- Copy of THIS.DAT to OLD.DAT failed."
expect_tree c/THIS.DAT=payload c/OLD.DAT=older

begin "a move onto the source itself through a lower-case drive letter deletes nothing"
file c/THIS.DAT payload
run c:THIS.DAT -f:F.E -v
expect_status 0
expect_out "File exists - THIS.DAT" "E009:- Copy of c:THIS.DAT to THIS.DAT failed."
expect_tree c/THIS.DAT=payload

begin "a move whose COPY fails keeps the source"
file c/THIS.DAT payload
allow_stderr
run THIS.DAT -s -v "-p:D:\\NOSUCH"
expect_status 0
expect_out "E009:- Copy of THIS.DAT to D:\\NOSUCH\\THIS.000 failed."
expect_tree c/THIS.DAT=payload

deep=""
for _ in 1 2 3 4 5 6 7 8 9 10 11; do deep+="DIRDIRDI\\"; done
begin "a command over the interpreter's limit copies nothing"
file c/THIS.DAT payload
dir "d/${deep//\\//}"
run THIS.DAT -s -v "-p:D:\\$deep"
expect_status 0
expect_out "Command too long - 124 characters, at most 121" \
  "E009:- Copy of THIS.DAT to D:\\${deep}THIS.000 failed."
deepTree=()
partial=d
for _ in 1 2 3 4 5 6 7 8 9 10 11; do
  partial+=/DIRDIRDI
  deepTree+=("$partial/")
done
expect_tree c/THIS.DAT=payload "${deepTree[@]}"

begin "a rename onto an existing name replaces nothing"
file c/THIS.DAT payload
file c/OLD.DAT older
run THIS.DAT "-f:[OLD.DAT]" -v
expect_status 0
expect_out "E010:- Rename of THIS.DAT to OLD.DAT failed, code 5"
expect_tree c/THIS.DAT=payload c/OLD.DAT=older

begin "a read-only source on a move keeps both"
file c/THIS.DAT payload read-only
run THIS.DAT -s -v "-p:D:\\"
expect_status 0
expect_out "W012:- Delete of THIS.DAT failed, code 5"
expect_tree "c/THIS.DAT=payload (read-only)" "d/THIS.000=payload (read-only)"

begin "host names that are no 8.3 names are not seen"
file c/LONGNAME.TEXT one
file c/.HIDDEN.DAT two
run "*.*" -s
expect_status 0
expect_out "W005:- No files matching '*.*'"
expect_tree c/LONGNAME.TEXT=one c/.HIDDEN.DAT=two

begin "an illegal switch ends the run with the usage banner"
file c/THIS.DAT one
run THIS.DAT -s -q
expect_status 1
expect_line "Usage: VORNIKAT filename [filename...] -switch(es)"
expect_tree c/THIS.DAT=one

begin "-? prints the manual, every line ending in CR LF"
run "-?"
expect_status 1
expect_line "-f:format Create filename from the given format.  The letters"
expect_crlf_only

finish_case
rm -rf "$cRoot"

# The end-to-end tables: the host's test program runs each case against
# vornikat.exe under Wine, one tree after another in the mapped drives.
hostBuildDir=$buildDir/host
cmake -S "$source" -B "$hostBuildDir" -G Ninja -DVORNIKAT_TESTS=ON -DVORNIKAT_BENCHMARKS=OFF \
  >/dev/null
cmake --build "$hostBuildDir" -j"$(scripts/jobs.sh)" --target vornikat_tests </dev/null
# The suites of tests/e2e; Harness checks the test program's own POSIX runs.
e2eSuites=CommandLine.*:FileSpec.*:NamingEndToEnd.*:TransferEndToEnd.*:InterpreterEndToEnd.*
e2eSuites+=:Shells/Snippet.*:SnippetInBash.*:HostileNames.*:FaultDuringRun.*:Load.*:KillAtAnyMoment.*
e2eSuites+=:LongOptionsEndToEnd.*:PreviewEndToEnd.*:JournalEndToEnd.*
e2eSuites+=:StrictStatus.*:ErrorsApart.*:Once.*:EndOfSwitches.*:FreeTemplate.*:VerifyContent.*
e2eSuites+=:RunDate.*:Progress.*:LongOptionsForARun.*:MakeFolders.*
echo "Running the end-to-end tables against vornikat.exe under Wine"
tablesFailed=0
# Wine renames slowly in crowded directories: the large runs use 1,000 files.
VORNIKAT_E2E_TARGET=wine VORNIKAT_E2E_EXE=$program VORNIKAT_E2E_DRIVES=$drives \
  VORNIKAT_LOAD_FILES=1000 timeout 1200 "$hostBuildDir/vornikat_tests" \
  --gtest_filter="$e2eSuites" --gtest_brief=1 </dev/null || tablesFailed=1

if [[ $unitTestsFailed -ne 0 ]]; then echo "Unit tests failed under Wine"; fi
if [[ $failures -ne 0 ]]; then echo "$failures case(s) failed"; fi
if [[ $tablesFailed -ne 0 ]]; then echo "End-to-end tables failed under Wine"; fi
if [[ $unitTestsFailed -ne 0 || $failures -ne 0 || $tablesFailed -ne 0 ]]; then exit 1; fi
echo "All cases passed"
