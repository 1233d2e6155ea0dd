#!/usr/bin/env bash
# Builds the Debian package, checks it with lintian (no error or warning),
# installs it with apt-get (which installs the dependencies it names), runs
# the demo against the installed program, checks that its programs are
# stripped and that it still carries out its own interpreter's COPY
# in-process, renders the installed man page, then removes the package and
# checks that nothing of it is left. Needs root, lintian and strace; changes
# the machine while it runs.
#   scripts/package-check.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
fail() { echo "package check: $*" >&2; exit 1; }
[ "$(id -u)" -eq 0 ] || fail "needs root to install the package"
scripts/install-deps.sh package
dpkg-query -W -f='${Status}' vornikat 2>/dev/null | grep -q "install ok installed" &&
  fail "vornikat is installed already; remove it first"

cmake --build "$build" --target package >/dev/null
debs=("$build"/vornikat_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "expected one package in $build, found: ${debs[*]}"
deb=$(realpath "${debs[0]}")
for tool in lintian strace; do
  command -v "$tool" >/dev/null || fail "needs $tool (apt-get install $tool)"
done
findings=$(lintian --fail-on none "$deb" 2>/dev/null | grep -E '^[EW]: ' || true)
[ -z "$findings" ] || fail "lintian reports:"$'\n'"$findings"
export DEBIAN_FRONTEND=noninteractive
trap 'apt-get remove -y -qq vornikat >/dev/null 2>&1 || true' EXIT
apt-get install -y -qq "$deb" >/dev/null
files=$(dpkg -L vornikat)

[ "$(command -v vornikat)" = /usr/bin/vornikat ] || fail "vornikat is not /usr/bin/vornikat on PATH"
[ -x /usr/libexec/vornikat/command.com ] || fail "the interpreter is not in /usr/libexec/vornikat"
for program in /usr/bin/vornikat /usr/libexec/vornikat/command.com; do
  file -b "$program" | grep -q ', stripped' || fail "$program is not stripped"
done
for file in /usr/share/doc/vornikat/copyright /usr/share/doc/vornikat/changelog.gz \
  /usr/share/man/man1/vornikat.1.gz /usr/share/bash-completion/completions/vornikat \
  /usr/share/zsh/vendor-completions/_vornikat; do
  [ -f "$file" ] || fail "$file is not installed"
done
# The stripped interpreter is known by its fingerprint: a copy starts no process.
trace=$(mktemp -d)
mkdir -p "$trace/c"
echo payload >"$trace/c/THIS.DAT"
(cd "$trace/c" && env -i PATH=/usr/bin:/bin VORNIKAT_DRIVE_C="$trace/c" \
  strace -f -qq -e trace=execve -o "$trace/log" vornikat THIS.DAT -s -c >/dev/null)
[ -f "$trace/c/THIS.000" ] || fail "the installed program did not copy a file"
! grep -q command.com "$trace/log" || fail "the installed program started its interpreter as a process"
rm -rf "$trace"
demo=$(env -u COMSPEC VORNIKAT_PROGRAM=/usr/bin/vornikat scripts/demo.sh)
echo "$demo"
grep -q "Processed FRED.DAT to D:" <<<"$demo" || fail "the installed program did not move a file"
errors=$(MANWIDTH=80 LC_ALL=C.UTF-8 man --warnings -P cat vornikat 2>&1 >/dev/null) ||
  fail "man could not render the installed page: $errors"
[ -z "$errors" ] || fail "man reported: $errors"
MANWIDTH=80 LC_ALL=C.UTF-8 man -P cat vornikat | grep -q "^DIAGNOSTICS$" ||
  fail "the installed page lacks its DIAGNOSTICS"

apt-get remove -y -qq vornikat >/dev/null
trap - EXIT
dpkg-query -W -f='${Status}' vornikat 2>/dev/null | grep -q "install ok installed" &&
  fail "the package is still installed"
while read -r path; do
  [ -d "$path" ] || [ ! -e "$path" ] || fail "$path is left after removal"
done <<<"$files"
[ ! -e /usr/libexec/vornikat ] || fail "/usr/libexec/vornikat is left after removal"
echo "package check: $(basename "$deb") installed, ran the demo, rendered its man page, removed cleanly"
