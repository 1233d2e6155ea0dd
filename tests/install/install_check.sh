#!/usr/bin/env bash
# Installs a build as a packager does (DESTDIR and a prefix) and checks what
# a user gets there: the program alone in bin/, its interpreter as a private
# helper in libexec/vornikat/, the shell snippet, and a man page that man
# renders without complaint, with the manual's text and the host's sections.
#   tests/install/install_check.sh BUILD_DIR
set -euo pipefail
build=$1
stage=$(mktemp -d "${TMPDIR:-/tmp}/vornikat-install.XXXXXX")
trap 'rm -rf "$stage"' EXIT
fail() { echo "install check: $*" >&2; exit 1; }

DESTDIR="$stage" cmake --install "$build" --prefix /opt/vornikat >/dev/null
prefix=$stage/opt/vornikat
[ "$(ls -A "$stage")" = opt ] || fail "DESTDIR holds more than the prefix: $(ls -A "$stage")"
for file in bin/vornikat libexec/vornikat/command.com share/vornikat/vornikat.sh \
  share/bash-completion/completions/vornikat share/zsh/site-functions/_vornikat \
  share/doc/vornikat/copyright share/doc/vornikat/changelog.gz \
  share/man/man1/vornikat.1.gz; do
  [ -e "$prefix/$file" ] || fail "$file was not installed"
done
[ "$(ls -A "$prefix/bin")" = vornikat ] || fail "bin/ holds more than vornikat: $(ls -A "$prefix/bin")"
[ -x "$prefix/bin/vornikat" ] && [ -x "$prefix/libexec/vornikat/command.com" ] \
  || fail "a program is not executable"

# The installed program finds its interpreter with no COMSPEC and nothing on PATH.
work=$stage/work
mkdir -p "$work/c" "$work/d"
echo payload >"$work/c/THIS.DAT"
(cd "$work/c" && env -i PATH=/nonexistent VORNIKAT_DRIVE_C="$work/c" VORNIKAT_DRIVE_D="$work/d" \
  "$prefix/bin/vornikat" THIS.DAT -s '-p:D:\' >/dev/null) || fail "the installed program failed"
[ -f "$work/d/THIS.000" ] && [ ! -e "$work/c/THIS.DAT" ] \
  || fail "the installed program did not move a file through its own interpreter"

command -v man >/dev/null || { echo "install check: man is not installed; page not rendered"; exit 0; }
errors=$(MANPATH="$prefix/share/man" MANWIDTH=80 LC_ALL=C.UTF-8 man --warnings -P cat vornikat 2>&1 >/dev/null) \
  || fail "man could not render the installed page: $errors"
[ -z "$errors" ] || fail "man reported: $errors"
page=$(MANPATH="$prefix/share/man" MANWIDTH=80 LC_ALL=C.UTF-8 man -P cat vornikat 2>/dev/null)
grep -q "VORNIKAT" <<<"$page" || fail "the rendered page does not name the program"
grep -q "Actions:" <<<"$page" || fail "the rendered page lacks the manual's text"
for section in ENVIRONMENT "ON A POSIX HOST" "EXIT STATUS" DIAGNOSTICS EXAMPLES FILES "SEE ALSO"; do
  grep -q "^$section\$" <<<"$page" || fail "the rendered page lacks the section $section"
done
echo "install check: program, interpreter, snippet and man page installed; man renders the page"
