#!/usr/bin/env bash
# Builds the real-DOS program from the same core sources as the other builds:
#   scripts/build-dos.sh        gives build-dos/VORNIKAT.EXE and build-dos/VORNIKAT.ZIP
# g++ -m16 compiles the core, the INT 21h layer and a small freestanding
# runtime into 16-bit real-mode code; ld links it to ELF with
# runtime/vornikat.ld (the code in one segment, the data, heap and stack in
# another, each checked to fit its 64 KB), objcopy lays out the load image
# and a 32-byte MZ header makes it a small-model .EXE. Prints each segment's
# budget.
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

ld -m elf_i386 --gc-sections --no-check-sections --no-warn-rwx-segments \
  -T "$int21/runtime/vornikat.ld" -o "$out/VORNIKAT.ELF" "$out/obj/start.o" "${objects[@]}"
# Every allocated section must be one the linker script places.
sections=$(objdump -h "$out/VORNIKAT.ELF" | awk '$2 ~ /^\./ { print $2 }' | tr '\n' ' ')
if [ "$sections" != ".text .data .bss " ]; then
  echo "build-dos.sh: VORNIKAT.ELF has sections the layout does not place: $sections" >&2
  exit 1
fi
# The load image: the code from offset 0, the data from its load address.
objcopy -O binary --only-section=.text --only-section=.data "$out/VORNIKAT.ELF" "$out/image.bin"

symbol() { echo $(( 16#$(nm "$out/VORNIKAT.ELF" | awk -v name="$1" '$3 == name { print $1 }') )); }
# A little-endian 16-bit word, as two bytes.
word() { printf "$(printf '\\%03o\\%03o' $(( $1 & 0xFF )) $(( ($1 >> 8) & 0xFF )))"; }

# The MZ header: 32 bytes, no relocations (the start-up code finds its data
# segment from CS). The loader must give at least the start-up stack beyond
# the image and at most the whole data segment; CS:IP is 0:_start and SS:SP
# the start-up stack in the data segment.
image=$(stat -c %s "$out/image.bin")
expectedImage=$(( $(symbol vornikat_code_paragraphs) * 16 + $(symbol __data_image_end) - 0x10 ))
if [ "$image" -ne "$expectedImage" ]; then
  echo "build-dos.sh: the load image is $image bytes, the link's $expectedImage" >&2
  exit 1
fi
fileSize=$(( image + 32 ))
dataParagraph=$(symbol vornikat_data_paragraph)
imageParagraphs=$(( (image + 15) / 16 ))
maxParagraphs=$(( dataParagraph + 0x1000 - imageParagraphs ))
{ printf 'MZ'; word $(( fileSize % 512 )); word $(( (fileSize + 511) / 512 )); word 0; word 2
  word "$(symbol vornikat_min_paragraphs)"; word "$maxParagraphs"; word "$dataParagraph"
  word "$(symbol vornikat_start_sp)"; word 0; word "$(symbol _start)"; word 0; word 0x1C; word 0
  word 0; word 0; cat "$out/image.bin"; } > "$out/VORNIKAT.EXE"
rm -f "$out/image.bin" "$out/VORNIKAT.COM"  # the image, and the program file of older builds

# Each segment's budget, from the link's own symbols.
code=$(symbol __code_end)
data=$(( $(symbol __data_image_end) - 0x10 ))
bss=$(( $(symbol __bss_end) - $(symbol __bss_start) ))
heap=$(symbol vornikat_heap_reserve)
stack=$(symbol vornikat_stack_reserve)
printf 'VORNIKAT.EXE code segment: code %d of 65536 bytes; margin %d bytes\n' "$code" $(( 0x10000 - code ))
dataUsed=$(( 0x10 + data + bss + heap + stack ))
printf 'VORNIKAT.EXE data segment: 16 + data %d + bss %d + heap reserve %d + stack reserve %d = %d of 65536 bytes; margin %d bytes\n' \
  "$data" "$bss" "$heap" "$stack" "$dataUsed" $(( 0x10000 - dataUsed ))

# The archive: the program and the manual as a DOS text file.
sed 's/$/\r/' src/help/manual.txt > "$out/VORNIKAT.TXT"
rm -f "$out/VORNIKAT.ZIP"
zip -q -j -X "$out/VORNIKAT.ZIP" "$out/VORNIKAT.EXE" "$out/VORNIKAT.TXT"
echo "built $out/VORNIKAT.EXE and $out/VORNIKAT.ZIP"
