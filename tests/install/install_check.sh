#!/usr/bin/env bash
# Installs a build into a temporary prefix and checks what a user gets there:
# both programs, the shell snippet, and a man page that man renders without
# complaint and that begins the way the manual does.
#   tests/install/install_check.sh BUILD_DIR
set -euo pipefail
build=$1
prefix=$(mktemp -d "${TMPDIR:-/tmp}/vornikat-install.XXXXXX")
trap 'rm -rf "$prefix"' EXIT
fail() { echo "install check: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$prefix" >/dev/null
for file in bin/vornikat bin/command.com share/vornikat/vornikat.sh share/man/man1/vornikat.1; do
  [ -e "$prefix/$file" ] || fail "$file was not installed"
done
[ -x "$prefix/bin/vornikat" ] && [ -x "$prefix/bin/command.com" ] || fail "a program is not executable"

command -v man >/dev/null || { echo "install check: man is not installed; page not rendered"; exit 0; }
errors=$(MANPATH="$prefix/share/man" MANWIDTH=80 LC_ALL=C.UTF-8 man --warnings -P cat vornikat 2>&1 >/dev/null) \
  || fail "man could not render the installed page: $errors"
[ -z "$errors" ] || fail "man reported: $errors"
page=$(MANPATH="$prefix/share/man" MANWIDTH=80 LC_ALL=C.UTF-8 man -P cat vornikat 2>/dev/null)
grep -q "VORNIKAT" <<<"$page" || fail "the rendered page does not name the program"
grep -q "Actions:" <<<"$page" || fail "the rendered page lacks the manual's text"
echo "install check: programs, snippet and man page installed; man renders the page"
