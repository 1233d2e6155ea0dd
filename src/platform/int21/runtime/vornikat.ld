/* VORNIKAT.EXE: a small-model MZ program. The code has a segment of its own
   from CS:0; the constants, data and bss, then the heap and the stack at the
   top, share a second segment (DS = ES = SS). The data starts at offset 10h,
   with DS one paragraph below the paragraph it is loaded at, so that no
   object's address is ever 0. Linked to ELF, then laid out from the load
   addresses by objcopy (the two segments' offsets overlap; their load
   addresses do not) and given its MZ header by the build script. */
OUTPUT_FORMAT("elf32-i386")
OUTPUT_ARCH(i386)
ENTRY(_start)

/* The least the heap and the stack need beyond the bss: measured peaks (see
   the DOS suite's memory check) with a wide margin. The part of the heap
   kept as a reserve lets the file in hand finish when memory runs out. */
vornikat_heap_reserve = 6144;
vornikat_stack_reserve = 4096;
vornikat_memory_reserve = 1536;
/* The stack DOS sets up from the header, used until the start-up code has
   checked the memory block: just past the bss. */
vornikat_start_stack = 256;

SECTIONS
{
  . = 0;
  .text : AT(0) { *(.text.entry) *(.text .text.*) }
  __code_end = .;
  vornikat_code_paragraphs = (__code_end + 15) / 16;
  /* The data segment's value relative to the code segment's. */
  vornikat_data_paragraph = vornikat_code_paragraphs - 1;

  . = 0x10;
  .data 0x10 : AT(vornikat_code_paragraphs * 16) SUBALIGN(16) {
    *(.rodata .rodata.*)
    . = ALIGN(4);
    __init_array_start = .;
    KEEP(*(SORT_BY_INIT_PRIORITY(.init_array.*)))
    KEEP(*(.init_array))
    __init_array_end = .;
    *(.data .data.*)
  }
  __data_image_end = .;
  .bss (NOLOAD) : { __bss_start = .; *(.bss .bss.*) *(COMMON) __bss_end = .; }

  /* Offsets in the data segment. */
  vornikat_memory_end = __bss_end + vornikat_heap_reserve + vornikat_stack_reserve;
  vornikat_paragraphs_needed = (vornikat_memory_end + 15) / 16;
  vornikat_start_sp = ((__bss_end + 15) & ~15) + vornikat_start_stack;
  /* For the header: paragraphs of the load image (from the code's start), and
     what the loader must give beyond it for the start-up stack. */
  vornikat_image_paragraphs = vornikat_code_paragraphs + (__data_image_end - 0x10 + 15) / 16;
  vornikat_min_paragraphs = vornikat_data_paragraph + vornikat_start_sp / 16 - vornikat_image_paragraphs;

  ASSERT(__code_end <= 0x10000, "VORNIKAT.EXE: the code exceeds its 64 KB segment")
  ASSERT(vornikat_memory_end <= 0x10000,
         "VORNIKAT.EXE: constants, data, heap and stack reserve exceed the 64 KB data segment")
  ASSERT(vornikat_heap_reserve > vornikat_memory_reserve,
         "VORNIKAT.EXE: the memory reserve must lie inside the heap reserve")
  /DISCARD/ : { *(.comment) *(.note .note.*) *(.eh_frame .eh_frame_hdr) *(.gcc_except_table*) }
}
