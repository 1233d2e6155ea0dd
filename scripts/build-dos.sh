#!/usr/bin/env bash
# Builds the real-DOS program from the same core sources as the other builds:
#   scripts/build-dos.sh        gives build-dos/VORNIKAT.COM and build-dos/VORNIKAT.ZIP
# g++ -m16 compiles the core, the INT 21h layer and a small freestanding
# runtime into 16-bit real-mode code; ld links it to ELF at offset 100h with
# runtime/vornikat.ld (which checks that it fits the 64 KB segment) and
# objcopy turns it into a tiny-model .COM. Prints the segment's budget.
# Needs g++, g++-multilib, binutils and zip (Debian packages).
set -euo pipefail
cd "$(dirname "$0")/.."
out=build-dos
int21=src/platform/int21
mkdir -p "$out/obj" "$out/host" "$out/generated/help"

version=$(sed -n 's/^project(vornikat VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)

# The manual's blob, coded by the same host tool as in the other builds.
g++ -std=c++20 -O2 -Isrc -o "$out/host/manual_tool" \
  src/help/manual_tool.cpp src/help/encoder.cpp src/help/man_page.cpp
"$out/host/manual_tool" blob src/help/manual.txt "$out/generated/help/manual_blob.inc"

core=(src/cli/arguments.cpp src/cli/cli.cpp src/cli/long_options_none.cpp
      src/files/copy_check.cpp src/files/copy_command.cpp src/files/filespec.cpp
      src/files/transfer.cpp
      src/help/expander.cpp src/help/help.cpp
      src/naming/date_fields.cpp src/naming/destination_limit.cpp src/naming/fixed_modes.cpp
      src/naming/name_template.cpp src/naming/naming.cpp src/naming/sequence.cpp
      src/platform/dos/dos_names.cpp src/platform/dos/dos_path.cpp src/platform/console/output.cpp
      src/platform/dos/wildcard.cpp)
dos=("$int21/calls.cpp" "$int21/command_line.cpp" "$int21/dos_interruption.cpp"
     src/dos_main.cpp "$int21/dos_stdout.cpp"
     "$int21/int21_dos.cpp" "$int21/path_rules.cpp"
     "$int21/runtime/divide.cpp" "$int21/runtime/heap.cpp" "$int21/runtime/runtime.cpp")

# -Os: -O2 does not fit the segment. -march=i386: no instruction a 386 lacks.
# Arguments in registers and a 4-byte stack alignment save about 5 KB; the
# start-up file's functions called from C++ say that they take theirs on the
# stack, and every other function, the runtime's included, is built here.
# No exceptions, RTTI, unwind tables, PIC or stack protector; the runtime's
# own mem* loops must not be turned back into calls to themselves.
flags=(-std=c++20 -m16 -march=i386 -Os -ffreestanding -fno-exceptions -fno-rtti
       -fno-pic -fno-pie -fno-asynchronous-unwind-tables -fno-unwind-tables
       -fno-threadsafe-statics -fno-stack-protector -fno-tree-loop-distribute-patterns
       -ffunction-sections -fdata-sections -mpreferred-stack-boundary=2 -mregparm=3
       -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wno-sign-conversion -Werror
       "-DVORNIKAT_VERSION=\"$version\"" -Isrc "-I$out/generated")

objects=()
pids=()
for source in "${core[@]}" "${dos[@]}"; do
  object="$out/obj/$(echo "${source#src/}" | tr / _).o"
  objects+=("$object")
  g++ "${flags[@]}" -c "$source" -o "$object" & pids+=($!)
done
g++ -m16 -c "$int21/runtime/start.S" -o "$out/obj/start.o" & pids+=($!)
for pid in "${pids[@]}"; do wait "$pid"; done

ld -m elf_i386 --gc-sections --no-warn-rwx-segments -T "$int21/runtime/vornikat.ld" -o "$out/VORNIKAT.ELF" \
  "$out/obj/start.o" "${objects[@]}"
objcopy -O binary --only-section=.text --only-section=.rodata --only-section=.init_array \
  --only-section=.data "$out/VORNIKAT.ELF" "$out/VORNIKAT.COM"

# The segment's budget, from the link's own symbols.
symbol() { echo $(( 16#$(nm "$out/VORNIKAT.ELF" | awk -v name="$1" '$3 == name { print $1 }') )); }
image=$(( $(symbol __image_end) - 0x100 ))
bss=$(( $(symbol __bss_end) - $(symbol __bss_start) ))
heap=$(symbol vornikat_heap_reserve)
stack=$(symbol vornikat_stack_reserve)
comSize=$(stat -c %s "$out/VORNIKAT.COM")
if [ "$comSize" -ne "$image" ]; then
  echo "build-dos.sh: VORNIKAT.COM is $comSize bytes, the image $image" >&2
  exit 1
fi
available=$(( 0x10000 - 0x100 ))
used=$(( image + bss + heap + stack ))
printf 'VORNIKAT.COM budget: image %d + bss %d + heap reserve %d + stack reserve %d = %d of %d bytes; margin %d bytes\n' \
  "$image" "$bss" "$heap" "$stack" "$used" "$available" $(( available - used ))

# The archive: the program and the manual as a DOS text file.
sed 's/$/\r/' src/help/manual.txt > "$out/VORNIKAT.TXT"
rm -f "$out/VORNIKAT.ZIP"
zip -q -j -X "$out/VORNIKAT.ZIP" "$out/VORNIKAT.COM" "$out/VORNIKAT.TXT"
echo "built $out/VORNIKAT.COM and $out/VORNIKAT.ZIP"
