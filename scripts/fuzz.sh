#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (coverage, AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs each one for a fixed time, starting
# from seeds made of the string literals in the unit tests' tables.
#
#   scripts/fuzz.sh                 30 seconds per target (what CI runs)
#   scripts/fuzz.sh 1800            a longer run: 30 minutes per target
#   scripts/fuzz.sh 600 wildcard    only the named targets
#
# FUZZ_BUILD_DIR (default build-fuzz) is the build directory; the corpora grow
# in $FUZZ_BUILD_DIR/corpus/<target> and are kept between runs, and an input
# that breaks an invariant is written to $FUZZ_BUILD_DIR/artifacts/. The script
# ends with status 1 when any target fails, after printing each target's
# executions.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-30}"
shift || true
buildDir="${FUZZ_BUILD_DIR:-build-fuzz}"
allTargets=(arguments template wildcard dos_path command_tail)
targets=("$@")
[[ ${#targets[@]} -gt 0 ]] || targets=("${allTargets[@]}")

cmake -S . -B "$buildDir" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DVORNIKAT_FUZZ=ON \
  -DVORNIKAT_TESTS=OFF -DVORNIKAT_BENCHMARKS=OFF >/dev/null
cmake --build "$buildDir" --target fuzz_all -j"$(scripts/jobs.sh)"

# The string literals of one source line, one per output line, still escaped.
line_literals() { grep -o '"\([^"\\]\|\\.\)*"' <<<"$1" | sed 's/^"//; s/"$//'; }

# Writes one seed file per table line of the given test files; `shape` says
# how the line's literals make an input of the target.
make_seeds() {
  local shape="$1" dir="$2"
  shift 2
  local n=0 line
  local -a lits
  while IFS= read -r line; do
    mapfile -t lits < <(line_literals "$line")
    [[ ${#lits[@]} -gt 0 ]] || continue
    # A row's first literal is usually its description.
    [[ ${#lits[@]} -gt 1 ]] && lits=("${lits[@]:1}")
    n=$((n + 1))
    local seed="$dir/seed-$n"
    case "$shape" in
      arguments)  # flag byte, then the arguments cut by NUL
        { printf '\x01'; for l in "${lits[@]}"; do printf '%b\0' "$l"; done; } >"$seed" ;;
      template)  # counter byte, path byte, three -f values, a source name, a path
        { printf '\x00\x01%b\0\0\0THIS.DAT\0D:\\OUT' "${lits[0]}"; } >"$seed" ;;
      pair)  # pattern or path, NUL, name or second path
        { printf '\x00%b\0%b' "${lits[0]}" "${lits[1]:-${lits[0]}}"; } >"$seed"
        { printf '%b\0%b' "${lits[0]}" "${lits[1]:-${lits[0]}}"; } >"$seed-plain" ;;
      text)
        printf '%b' "${lits[0]}" >"$seed" ;;
    esac
  done < <(cat "$@")
}

status=0
summary=""
for target in "${targets[@]}"; do
  corpus="$buildDir/corpus/$target"
  seeds="$buildDir/seeds/$target"
  artifacts="$buildDir/artifacts"
  rm -rf "$seeds"
  mkdir -p "$corpus" "$seeds" "$artifacts"
  case "$target" in
    arguments) make_seeds arguments "$seeds" src/cli/arguments_test.cpp src/cli/cli_test.cpp ;;
    template) make_seeds template "$seeds" src/naming/name_template_test.cpp ;;
    wildcard) make_seeds pair "$seeds" src/platform/dos/wildcard_test.cpp \
      src/platform/dos/dos_names_test.cpp ;;
    dos_path) make_seeds pair "$seeds" src/platform/dos/dos_path_test.cpp \
      src/platform/dos/dos_names_test.cpp src/platform/host_dos/host_dos_test.cpp ;;
    command_tail) make_seeds text "$seeds" src/interpreter/command_tail_test.cpp ;;
    *) echo "unknown target: $target" >&2; exit 2 ;;
  esac
  log="$buildDir/fuzz-$target.log"
  echo "== $target: ${seconds}s from $(ls "$seeds" | wc -l) seeds"
  if ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    "$buildDir/${target}_fuzz" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$artifacts/$target-" "$corpus" "$seeds" \
    >"$log" 2>&1; then
    result=ok
  else
    result=FAILED
    status=1
    tail -40 "$log"
  fi
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  summary+="$(printf '%-14s %-7s %12s executions  corpus %s' "$target" "$result" "${runs:-?}" \
    "$(ls "$corpus" | wc -l)")"$'\n'
done
printf '%s' "$summary"
exit "$status"
