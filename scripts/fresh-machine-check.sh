#!/usr/bin/env bash
# Runs the README's first command on a fresh minimal Debian of this machine's
# release, as a new user would: debootstraps it into a temporary folder,
# copies the checkout in, and in a chroot runs the command, which must
# install what it needs, build, and show the demo's result. Needs root,
# debootstrap and the network; takes a few minutes.
#   scripts/fresh-machine-check.sh
set -euo pipefail
cd "$(dirname "$0")/.."
fail() { echo "fresh-machine check: $*" >&2; exit 1; }
[ "$(id -u)" -eq 0 ] || fail "needs root (debootstrap, chroot)"
command -v debootstrap >/dev/null || fail "needs debootstrap (apt-get install debootstrap)"
release=$(. /etc/os-release && echo "${VERSION_CODENAME:?}")
first=$(awk '/^```/ { inBlock = !inBlock; next } inBlock && /^scripts\/demo\.sh/ { print; exit }' README.md)
[ -n "$first" ] || fail "README.md shows no scripts/demo.sh command"

root=$(mktemp -d /var/tmp/vornikat-fresh.XXXXXX)
cleanup() {
  umount "$root/proc" 2>/dev/null || true
  rm -rf --one-file-system "$root"
}
trap cleanup EXIT
echo "fresh-machine check: debootstrap $release (minbase) into $root"
debootstrap --variant=minbase "$release" "$root" >"$root.log" 2>&1 || { tail -20 "$root.log"; fail "debootstrap failed"; }
rm -f "$root.log"
cp /etc/resolv.conf "$root/etc/resolv.conf"
mkdir -p "$root/home/user/vornikat"
git ls-files -z | xargs -0 cp --parents -t "$root/home/user/vornikat"
mount -t proc proc "$root/proc"
echo "fresh-machine check: running '$first' in the new system"
output=$(chroot "$root" /usr/bin/env -i HOME=/root PATH=/usr/sbin:/usr/bin:/sbin:/bin \
  /bin/bash -c "cd /home/user/vornikat && $first" 2>&1) || { echo "$output"; fail "'$first' failed"; }
echo "$output" | tail -12
grep -q "Processed FRED.DAT to D:" <<<"$output" || fail "the demo did not move FRED.DAT to drive D"
grep -q "D:\\\\:  *[0-9]*A\.DAT" <<<"$output" || fail "drive D does not hold the moved file"
echo "fresh-machine check: '$first' installed what it needs, built and ran the demo on fresh $release"
