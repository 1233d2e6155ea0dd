#!/usr/bin/env bash
# Builds the programs and the tests and runs every test.
#   scripts/test.sh              normal build in build/
#   scripts/test.sh --sanitize   AddressSanitizer + UndefinedBehaviorSanitizer build in build-asan/
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh test
buildDir=build
flags=(-DVORNIKAT_TESTS_REQUIRED=ON)
if [[ "${1:-}" == "--sanitize" ]]; then
  buildDir=build-asan
  flags+=(-DVORNIKAT_SANITIZE=ON)
  export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
fi
# Ninja for a new build folder; one that exists keeps the generator it was made with.
[[ -f "$buildDir/CMakeCache.txt" ]] || flags+=(-G Ninja)
cmake -S . -B "$buildDir" "${flags[@]}"
cmake --build "$buildDir" -j"$(scripts/jobs.sh)"
ctest --test-dir "$buildDir" --output-on-failure -j"$(nproc)" --timeout 600
