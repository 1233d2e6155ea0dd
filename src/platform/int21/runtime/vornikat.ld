/* VORNIKAT.COM: one segment, the image at 100h after the PSP, then the bss,
   the heap and the stack at the top. Linked to ELF, then turned into the raw
   .COM by objcopy: a direct binary link loses the addresses of some unique
   symbols. */
OUTPUT_FORMAT("elf32-i386")
OUTPUT_ARCH(i386)
ENTRY(_start)

/* The least the heap and the stack need beyond the bss: measured peaks (see
   the DOS suite's memory check) with a wide margin. The part of the heap
   kept as a reserve lets the file in hand finish when memory runs out. */
vornikat_heap_reserve = 6144;
vornikat_stack_reserve = 4096;
vornikat_memory_reserve = 1536;

SECTIONS
{
  . = 0x100;
  .text : { *(.text.entry) *(.text .text.*) }
  .rodata : { *(.rodata .rodata.*) }
  .init_array : {
    __init_array_start = .;
    KEEP(*(SORT_BY_INIT_PRIORITY(.init_array.*)))
    KEEP(*(.init_array))
    __init_array_end = .;
  }
  .data : { *(.data .data.*) }
  __image_end = .;
  .bss (NOLOAD) : { __bss_start = .; *(.bss .bss.*) *(COMMON) __bss_end = .; }
  vornikat_memory_end = __bss_end + vornikat_heap_reserve + vornikat_stack_reserve;
  vornikat_paragraphs_needed = (vornikat_memory_end + 15) / 16;
  ASSERT(vornikat_memory_end <= 0x10000,
         "VORNIKAT.COM: image, data, heap and stack reserve exceed the 64 KB segment")
  ASSERT(vornikat_heap_reserve > vornikat_memory_reserve,
         "VORNIKAT.COM: the memory reserve must lie inside the heap reserve")
  /DISCARD/ : { *(.comment) *(.note .note.*) *(.eh_frame .eh_frame_hdr) *(.gcc_except_table*) }
}
