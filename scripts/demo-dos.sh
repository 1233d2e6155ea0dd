#!/usr/bin/env bash
# Runs the demo of scripts/demo.sh with VORNIKAT.EXE under DOSBox, headless:
# the same files on drive C (a fresh temporary folder), D as the second drive,
# DOSBox's own shell as the interpreter. Builds the program when it is missing.
set -euo pipefail
cd "$(dirname "$0")/.."
[ -f build-dos/VORNIKAT.EXE ] || scripts/build-dos.sh
demo="$(mktemp -d)"
trap 'rm -rf "$demo"' EXIT
mkdir -p "$demo/c/data" "$demo/d" "$demo/e" "$demo/home"
for name in THIS.DAT THAT.DAT FRED.DAT REPORT.TXT NOTES.TXT; do
  echo "contents of $name" >"$demo/c/data/$name"
done
cp build-dos/VORNIKAT.EXE "$demo/e/"
show() { echo "   C:\\DATA: $(ls "$demo/c/data" | tr '\n' ' ')"; echo "   D:\\:     $(ls "$demo/d" | tr '\n' ' ')"; }
# Each command's output comes back through a file: a headless DOSBox shows no
# screen. A "$" stands for the prompt's ">", which the batch would read as a
# redirection.
sed 's/$/\r/' > "$demo/e/DEMO.BAT" <<'BAT'
@echo off
c:
cd \DATA
echo C:\DATA$ VORNIKAT TH*.DAT -s -v> E:\DEMO.OUT
E:\VORNIKAT TH*.DAT -s -v>> E:\DEMO.OUT
echo C:\DATA$ VORNIKAT *.TXT -f:YMD[-]L.E -v>> E:\DEMO.OUT
E:\VORNIKAT *.TXT -f:YMD[-]L.E -v>> E:\DEMO.OUT
echo C:\DATA$ VORNIKAT FRED.DAT -p:D: -d:ymd -v>> E:\DEMO.OUT
E:\VORNIKAT FRED.DAT -p:D: -d:ymd -v>> E:\DEMO.OUT
BAT
cat > "$demo/dosbox.conf" <<CONF
[cpu]
cycles=max
[mixer]
nosound=true
[speaker]
pcspeaker=false
[autoexec]
mount c $demo/c
mount d $demo/d
mount e $demo/e
call E:\\DEMO.BAT
exit
CONF
echo "Before:"; show
echo
HOME="$demo/home" SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
  timeout 60 dosbox -conf "$demo/dosbox.conf" -exit -noconsole </dev/null >/dev/null 2>&1
tr -d '\r' < "$demo/e/DEMO.OUT" | sed 's/^C:\\DATA\$ /C:\\DATA> /'
echo
echo "After:"; show
