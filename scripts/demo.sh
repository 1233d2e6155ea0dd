#!/usr/bin/env bash
# Builds the programs (installing what the build needs first, with
# scripts/install-deps.sh), then renames a small demo set of files with them
# and shows the result. Runs in a fresh temporary folder that is mapped as
# drive C; nothing else is touched.
#   scripts/demo.sh
set -euo pipefail
cd "$(dirname "$0")/.."
# VORNIKAT_PROGRAM runs another build, such as an installed one, which then
# finds its own interpreter; nothing is built then.
if [ -z "${VORNIKAT_PROGRAM-}" ]; then
  scripts/install-deps.sh build
  # Ninja for a new build folder; one that exists keeps the generator it was made with.
  generator=()
  [[ -f build/CMakeCache.txt ]] || generator=(-G Ninja)
  cmake -S . -B build "${generator[@]}" >/dev/null
  cmake --build build -j"$(scripts/jobs.sh)" --target vornikat command_com
  echo
fi
program="${VORNIKAT_PROGRAM:-$PWD/build/vornikat}"
demo="$(mktemp -d)"
trap 'rm -rf "$demo"' EXIT
mkdir -p "$demo/c/data" "$demo/d"
for name in THIS.DAT THAT.DAT FRED.DAT REPORT.TXT NOTES.TXT; do
  echo "contents of $name" >"$demo/c/data/$name"
done
export VORNIKAT_DRIVE_C="$demo/c" VORNIKAT_DRIVE_D="$demo/d"
if [ -z "${VORNIKAT_PROGRAM-}" ]; then
  export COMSPEC="$PWD/build/command.com"
else
  unset COMSPEC
fi
cd "$demo/c/data"
show() { echo "   C:\\DATA: $(ls "$demo/c/data" | tr '\n' ' ')"; echo "   D:\\:     $(ls "$demo/d" | tr '\n' ' ')"; }
echo "Before:"; show
echo
echo '$ vornikat "TH*.DAT" -s -v'
"$program" 'TH*.DAT' -s -v
echo '$ vornikat "*.TXT" -f:YMD[-]L.E -v'
"$program" '*.TXT' '-f:YMD[-]L.E' -v
echo '$ vornikat FRED.DAT -p:D: -d:ymd -v'
"$program" FRED.DAT -p:D: -d:ymd -v
echo
echo "After:"; show
