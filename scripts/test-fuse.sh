#!/usr/bin/env bash
# The file systems people archive to, each mounted as drive D while drive C
# stays on /tmp: bindfs, unionfs-fuse, exFAT (exfat-fuse), NTFS (ntfs-3g),
# sshfs over an SSH server on the loopback, mergerfs, fuse-overlayfs, ext4
# through fuse2fs, the kernel's overlayfs, and SMB (smbnetfs) from a Samba
# server in a network namespace of its own; ciopfs where it is installed (Debian
# 12 has none). On each: moves both ways, renames,
# copies, two runs at once into one folder, and a source replaced by another
# client during its move; on sshfs and SMB that race runs 20 times. Every check
# compares the files' bytes before and after: nothing lost, nothing
# overwritten, no temporary or set-aside file left behind.
#   scripts/test-fuse.sh            every file system
#   scripts/test-fuse.sh exfat ...  the ones named
# Needs root (mounts, a loop device); installs its packages
# (scripts/install-deps.sh fuse) and builds build/ when it is not there.
# Every mount and unmount runs under a timeout.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh fuse
# CI runs this beside other legs that read build/: an existing build is used as it is.
if [[ ! -x build/vornikat || ! -x build/command.com ]]; then
  [[ -f build/CMakeCache.txt ]] || cmake -S . -B build -G Ninja >/dev/null
  cmake --build build -j"$(nproc)" --target vornikat command_com >/dev/null
fi
bin=$PWD/build/vornikat
files=${VORNIKAT_FUSE_FILES:-60}
raceRuns=${VORNIKAT_FUSE_RACES:-20}
work=$(mktemp -d /tmp/vornikat-fuse.XXXXXX)
mounts=()
loops=()
sshdPid=""
smbdPid=""
failures=0

cleanup() {
  for ((i = ${#mounts[@]} - 1; i >= 0; i--)); do
    timeout 20 fusermount -u "${mounts[i]}" 2>/dev/null || timeout 20 umount -l "${mounts[i]}" || true
  done
  for loop in "${loops[@]}"; do timeout 20 losetup -d "$loop" || true; done
  [[ -z "$sshdPid" ]] || kill "$sshdPid" 2>/dev/null || true
  if [[ -n "$smbdPid" ]]; then
    kill "$smbdPid" 2>/dev/null || true
    for _ in $(seq 100); do
      [[ "$(cut -d' ' -f3 "/proc/$smbdPid/stat" 2>/dev/null)" =~ ^[^Z]$ ]] || break
      sleep 0.1
    done
    kill -9 "$smbdPid" 2>/dev/null || true
    wait "$smbdPid" 2>/dev/null || true
  fi
  rm -rf --one-file-system "$work"
}
trap cleanup EXIT
trap 'exit 143' TERM INT HUP

fail() {
  echo "FAIL [$fs] $*"
  head -n "${VORNIKAT_FUSE_SHOWN:-5}" "$work/out" | sed 's/^/    /'
  failures=$((failures + 1))
}

# The bytes of every regular file below a folder, one checksum a line, sorted:
# equal lists mean the same files, whatever their names.
contents() { find "$1" -type f ! -name '.*' -exec sha1sum {} + | cut -d' ' -f1 | sort; }
hidden_left() { find "$1" -name '.vornikat-*' | head -3; }

mount_fuse() { # name, then the command that mounts on $mnt
  local name=$1
  shift
  mnt=$work/m/$name
  mkdir -p "$mnt"
  if ! timeout 30 "$@"; then
    echo "FAIL [$name] could not mount: $*"
    failures=$((failures + 1))
    return 1
  fi
  mounts+=("$mnt")
}

start_sshd() {
  mkdir -p /run/sshd "$work/ssh"
  ssh-keygen -q -t ed25519 -N '' -f "$work/ssh/host"
  ssh-keygen -q -t ed25519 -N '' -f "$work/ssh/client"
  cp "$work/ssh/client.pub" "$work/ssh/authorized_keys"
  sshPort=$((20000 + $$ % 20000))
  cat >"$work/ssh/config" <<EOF
ListenAddress 127.0.0.1
Port $sshPort
HostKey $work/ssh/host
AuthorizedKeysFile $work/ssh/authorized_keys
PermitRootLogin prohibit-password
StrictModes no
UsePAM no
Subsystem sftp internal-sftp
EOF
  /usr/sbin/sshd -D -f "$work/ssh/config" -E "$work/ssh/log" </dev/null &
  sshdPid=$!
  for _ in $(seq 50); do
    timeout 2 bash -c "</dev/tcp/127.0.0.1/$sshPort" 2>/dev/null && return 0
    sleep 0.1
  done
  echo "sshd did not start:"
  cat "$work/ssh/log"
  return 1
}

# Samba in a network namespace of its own, where port 445 is no one else's:
# a guest share of $work/b/smb, written as root.
start_smbd() {
  local d=$work/smb
  mkdir -p "$d"/{home/.smb,private,lock,state,cache,pid,log}
  cat >"$d/smb.conf" <<EOF
[global]
  server role = standalone server
  interfaces = lo
  bind interfaces only = yes
  smb ports = 445
  disable netbios = yes
  server min protocol = SMB2
  private dir = $d/private
  lock directory = $d/lock
  state directory = $d/state
  cache directory = $d/cache
  pid directory = $d/pid
  ncalrpc dir = $d/lock/ncalrpc
  log file = $d/log/smbd.log
  passdb backend = tdbsam:$d/private/passdb.tdb
  map to guest = Bad User
  guest account = root
  load printers = no
  printcap name = /dev/null
  disable spoolss = yes
[share]
  path = $work/b/smb
  read only = no
  guest ok = yes
  force user = root
EOF
  printf '[global]\n  client min protocol = SMB2\n  disable netbios = yes\n' \
    >"$d/home/.smb/smb.conf"
  # The connection child lives 15 minutes: after its default 5 an idle mount
  # answered the next call with EIO.
  printf 'auth "guest" ""\nhost 127.0.0.1 visible=true\nsmb_query_browsers false\n%s\n' \
    'listen_timeout 900' >"$d/home/.smb/smbnetfs.conf"
  chmod 600 "$d/home/.smb/smbnetfs.conf"
  # smbd leads a process group of its own, which it ends at its own end.
  unshare -n bash -c 'ip link set lo up && exec /usr/sbin/smbd --foreground -s "$1"' \
    _ "$d/smb.conf" </dev/null >"$d/log/smbd.out" 2>&1 &
  smbdPid=$!
  for _ in $(seq 100); do
    # The namespace is smbd's once the shell has become smbd.
    if [[ "$(readlink "/proc/$smbdPid/exe" 2>/dev/null)" == */smbd ]] &&
      timeout 2 nsenter --net="/proc/$smbdPid/ns/net" bash -c '</dev/tcp/127.0.0.1/445' \
        2>/dev/null; then
      return 0
    fi
    sleep 0.1
  done
  echo "FAIL [smb] smbd did not start:"
  tail -20 "$d/log/smbd.out" "$d/log/smbd.log" 2>/dev/null
  failures=$((failures + 1))
  return 1
}

mount_one() { # sets $mnt (the drive's folder) and $back (the same folder as another client sees it)
  case "$1" in
    bindfs)
      back=$work/b/bindfs && mkdir -p "$back"
      mount_fuse bindfs bindfs "$back" "$work/m/bindfs"
      ;;
    unionfs)
      back=$work/b/union-rw && mkdir -p "$back" "$work/b/union-ro"
      mount_fuse unionfs unionfs -o cow "$back=RW:$work/b/union-ro=RO" "$work/m/unionfs"
      ;;
    exfat)
      back=""
      truncate -s 64M "$work/exfat.img" && mkfs.exfat "$work/exfat.img" >/dev/null
      local loop
      loop=$(timeout 20 losetup -f --show "$work/exfat.img") && loops+=("$loop")
      mount_fuse exfat mount.exfat-fuse -o quiet "$loop" "$work/m/exfat"
      ;;
    ntfs)
      back=""
      truncate -s 64M "$work/ntfs.img" && mkntfs -q -F -Q "$work/ntfs.img" >/dev/null 2>&1
      mount_fuse ntfs ntfs-3g "$work/ntfs.img" "$work/m/ntfs"
      ;;
    sshfs)
      back=$work/b/sshfs && mkdir -p "$back"
      [[ -n "$sshdPid" ]] || start_sshd
      mount_fuse sshfs sshfs "root@127.0.0.1:$back" "$work/m/sshfs" -o "port=$sshPort" \
        -o "IdentityFile=$work/ssh/client" -o StrictHostKeyChecking=no \
        -o UserKnownHostsFile=/dev/null -o BatchMode=yes -o LogLevel=ERROR
      ;;
    mergerfs)
      # Two branches; new files go to the first, where the other client writes too.
      back=$work/b/merger1 && mkdir -p "$back" "$work/b/merger2"
      mount_fuse mergerfs mergerfs -o category.create=ff,cache.files=off \
        "$back:$work/b/merger2" "$work/m/mergerfs"
      ;;
    fuse-overlayfs)
      # Writing into an overlay's upper folder behind its back is undefined: the
      # other client goes through the mount.
      mkdir -p "$work/b/fo-lower" "$work/b/fo-upper" "$work/b/fo-work"
      mount_fuse fuse-overlayfs fuse-overlayfs \
        -o "lowerdir=$work/b/fo-lower,upperdir=$work/b/fo-upper,workdir=$work/b/fo-work" \
        "$work/m/fuse-overlayfs"
      back=$mnt
      ;;
    fuse2fs)
      truncate -s 64M "$work/ext4.img" && mkfs.ext4 -q -F "$work/ext4.img"
      # hard_remove: libfuse 2 would rename a file whose release is still on
      # its way to .fuse_hidden* instead of removing it, and a race of its own
      # can leave that file for good (docs/reliability.md).
      mount_fuse fuse2fs fuse2fs -o hard_remove "$work/ext4.img" "$work/m/fuse2fs"
      rmdir "$mnt/lost+found"
      back=$mnt
      ;;
    overlayfs)
      mkdir -p "$work/b/ov-lower" "$work/b/ov-upper" "$work/b/ov-work"
      mount_fuse overlayfs mount -t overlay overlay \
        -o "lowerdir=$work/b/ov-lower,upperdir=$work/b/ov-upper,workdir=$work/b/ov-work" \
        "$work/m/overlayfs"
      back=$mnt
      ;;
    ciopfs)
      # Debian 12 has no ciopfs: tried where one is installed. Its folder holds
      # the names in lower case, so the other client goes through the mount.
      if ! command -v ciopfs >/dev/null; then
        echo "--- ciopfs: no ciopfs program here (Debian 12 has none), not tried"
        return 1
      fi
      mkdir -p "$work/b/ciopfs"
      mount_fuse ciopfs ciopfs "$work/b/ciopfs" "$work/m/ciopfs"
      back=$mnt
      ;;
    smb)
      back=$work/b/smb && mkdir -p "$back"
      [[ -n "$smbdPid" ]] || start_smbd || return 1
      # smbnetfs runs in smbd's network namespace; its mount is in this mount
      # namespace, so the drive is seen from here.
      # VORNIKAT_SMB_DEBUG=FILE keeps smbnetfs's debug log there.
      local options="config=$work/smb/home/.smb/smbnetfs.conf,smb_timeout=10000"
      [[ -z "${VORNIKAT_SMB_DEBUG:-}" ]] ||
        options+=",smbnetfs_debug=6,log_file=$VORNIKAT_SMB_DEBUG"
      mount_fuse smb nsenter --net="/proc/$smbdPid/ns/net" env HOME="$work/smb/home" \
        smbnetfs "$work/m/smb" -o "$options"
      mnt=$work/m/smb/127.0.0.1/share
      if ! timeout 20 ls "$mnt" >/dev/null; then
        echo "FAIL [smb] the share is not seen"
        failures=$((failures + 1))
        return 1
      fi
      ;;
    *)
      echo "unknown file system: $1"
      return 1
      ;;
  esac
}

# Runs the program with C on /tmp and D on the mount, in a folder of drive C.
run() { # folder, then the arguments
  local dir=$1
  shift
  (cd "$dir" && env VORNIKAT_DRIVE_C="$c" VORNIKAT_DRIVE_D="$mnt" "$bin" "$@")
}

make_files() { # folder, prefix
  mkdir -p "$1"
  for i in $(seq -w 1 "$files"); do printf '%s %s %s\n' "$2" "$i" "$RANDOM$RANDOM" >"$1/$2$i.DAT"; done
}

expect_same() { # what, expected list, folder
  [[ "$2" == "$(contents "$3")" ]] || fail "$1: the files' bytes differ from before"
  local left
  left=$(hidden_left "$3")
  [[ -z "$left" ]] || fail "$1: left behind $left"
}

# Every source carries an extended attribute: the copy keeps it where the file
# system holds attributes; where it holds none the run says so once.
moves_both_ways() {
  local src=$c/out before
  make_files "$src" M
  for f in "$src"/*.DAT; do setfattr -n user.note -v kept "$f"; done
  before=$(contents "$src")
  run "$src" '*.DAT' -s -p:D:\\ >"$work/out" || fail "move to D: status $?"
  grep -q 'W012\|E0' "$work/out" && fail "move to D: $(grep -m1 'W012\|E0' "$work/out")"
  local told
  told=$(grep -c "cannot hold the copies' extended attributes" "$work/out" || true)
  if getfattr -n user.note --only-values "$mnt/M01.000" 2>/dev/null | grep -qx kept; then
    [[ "$told" -eq 0 ]] || fail "move to D: attributes held, yet told they are not"
  else
    [[ "$told" -eq 1 ]] || fail "move to D: attributes dropped, told $told times"
  fi
  [[ -z "$(ls "$src")" ]] || fail "move to D: sources left"
  expect_same "move to D" "$before" "$mnt"
  run "$src" 'M*.DAT' -s -p:D:\\ >"$work/out"
  grep -q W005 "$work/out" || fail "rerun of the move found files again"
  mkdir -p "$c/back"
  run "$c" 'D:\M*.*' -s -p:C:\\BACK\\ >"$work/out" || fail "move from D: status $?"
  grep -q 'W012\|E0' "$work/out" && fail "move from D: $(grep -m1 'W012\|E0' "$work/out")"
  expect_same "move from D" "$before" "$c/back"
  [[ -z "$(ls -A "$mnt")" ]] || fail "move from D: left on D: $(ls -A "$mnt" | head -3)"
}

renames_and_copies() {
  make_files "$mnt/r" R
  : >"$work/out"
  local before
  before=$(contents "$mnt/r")
  run "$c" 'D:\R\*.DAT' -s -p:D:\\R\\ >"$work/out" || fail "rename on D: status $?"
  grep -q 'E0' "$work/out" && fail "rename on D: $(grep -m1 'E0' "$work/out")"
  [[ -z "$(find "$mnt/r" -name '*.DAT')" ]] || fail "rename on D: names left unchanged"
  expect_same "rename on D" "$before" "$mnt/r"
  mkdir -p "$mnt/cp"
  run "$c" 'D:\R\*.*' -c -s -p:D:\\CP\\ >"$work/out" || fail "copy on D: status $?"
  grep -q 'E0' "$work/out" && fail "copy on D: $(grep -m1 'E0' "$work/out")"
  expect_same "copy on D, the sources" "$before" "$mnt/r"
  expect_same "copy on D, the copies" "$before" "$mnt/cp"
  rm -rf "$mnt/r" "$mnt/cp"
}

# Two runs move files of the same names into one folder at once: every name
# is taken by one run alone, and no file replaces another. The folder is made
# in lower case and named in upper case: a file system that folds case
# (exFAT) must still be reached through the folder's own spelling, or the
# kernel caches the two spellings apart and shows a stale placeholder.
two_runs_at_once() {
  make_files "$c/one" T
  make_files "$c/two" T
  local before
  before=$( (contents "$c/one" && contents "$c/two") | sort)
  mkdir -p "$mnt/both"
  run "$c/one" '*.DAT' -s -p:D:\\BOTH\\ >"$work/out1" &
  local first=$!
  run "$c/two" '*.DAT' -s -p:D:\\BOTH\\ >"$work/out2" &
  wait "$first" "$!" || true
  local all
  all=$( (contents "$mnt/both" && contents "$c/one" && contents "$c/two") | sort)
  if [[ "$all" != "$before" ]]; then
    diff <(echo "$before") <(echo "$all") | head -5 >"$work/out" || true
    cat "$work/out1" "$work/out2" | grep -v 'File(s) copied' | head -20 >>"$work/out"
    ls -la "$mnt/both" | head -20 >>"$work/out"
    if [[ -n "${VORNIKAT_FUSE_KEEP:-}" ]]; then
      cp "$work/out1" "$work/out2" "$VORNIKAT_FUSE_KEEP/"
      ls -la --time-style=full-iso "$mnt/both" "$c/one" "$c/two" >"$VORNIKAT_FUSE_KEEP/listing"
      diff <(echo "$before") <(echo "$all") >"$VORNIKAT_FUSE_KEEP/diff" || true
    fi
    fail "two runs at once: files lost or overwritten"
  fi
  [[ -z "$(hidden_left "$mnt/both")" ]] || fail "two runs at once: temporaries left"
  rm -rf "$mnt/both"
}

# Another client puts a file of the same size and time at the source's name
# right after the copy was made: that file stays, and so does the copy.
replaced_source() { # runs
  local stand=$work/stand-in.sh
  printf '#!/bin/sh\n"%s" "$@"; s=$?\n' "$PWD/build/command.com" >"$stand"
  printf 'cd "%s" && printf "replaced\\n" >NEW && touch -r S.DAT NEW && mv NEW S.DAT\nexit $s\n' \
    "$back" >>"$stand"
  chmod 700 "$stand"
  mkdir -p "$c/race"
  for n in $(seq "$1"); do
    printf 'original\n' >"$mnt/S.DAT"
    (cd "$c" && env VORNIKAT_DRIVE_C="$c" VORNIKAT_DRIVE_D="$mnt" COMSPEC="$stand" \
      "$bin" 'D:\S.DAT' -s -p:C:\\RACE\\) >"$work/out" 2>&1
    [[ "$(cat "$back/S.DAT" 2>/dev/null)" == replaced ]] ||
      fail "replaced source, run $n: the replacement is gone"
    [[ "$(cat "$c/race"/S.* 2>/dev/null)" == original ]] ||
      fail "replaced source, run $n: the copy is not the original"
    [[ -z "$(hidden_left "$back")" ]] || fail "replaced source, run $n: left $(hidden_left "$back")"
    rm -f "$c/race"/* "$mnt/S.DAT"
  done
}

systems=("$@")
[[ ${#systems[@]} -gt 0 ]] ||
  systems=(bindfs unionfs exfat ntfs sshfs mergerfs fuse-overlayfs fuse2fs overlayfs ciopfs smb)
for fs in "${systems[@]}"; do
  c=$work/c/$fs
  mkdir -p "$c"
  mount_one "$fs" || continue
  echo "--- $fs: $(findmnt -no FSTYPE -T "$mnt") on $mnt"
  moves_both_ways
  renames_and_copies
  two_runs_at_once
  if [[ -n "$back" ]]; then
    races=1
    [[ "$fs" == sshfs || "$fs" == smb ]] && races=$raceRuns
    replaced_source "$races"
    echo "$fs: the replaced-source race ran $races times"
  fi
done
echo "file systems: ${systems[*]}; $failures failure(s)"
[[ $failures -eq 0 ]]
