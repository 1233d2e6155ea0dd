# Start-up of VORNIKAT.EXE, a small-model MZ program: the code in a segment
# of its own from CS:0, the data, bss, heap and stack in a second segment
# (DS = ES = SS). DOS loads the image after the PSP, with DS = ES = the PSP
# and SS:SP from the header (a small stack just past the bss), and jumps here.
# The code is 16-bit real mode running the 32-bit-prefixed instructions that
# g++ -m16 emits. The data segment's value is also kept in the code segment,
# where the interrupt handlers and the EXEC wrapper find it.

        .code16

        .section .text.entry, "ax", @progbits
        .globl  _start
_start:
        cld
        movw    %ds, %bx                # the PSP
        movw    %cs, %ax
        addw    $vornikat_data_paragraph, %ax
        movw    %ax, %cs:.Ldata_segment
        movw    %ax, %ds
        movw    %bx, vornikat_psp_segment
        # How much memory DOS gave: PSP offset 2 holds the first segment past
        # the block; the data segment may have up to 64 KB of it.
        movw    %es:2, %cx
        subw    %ax, %cx
        jb      .Ltoo_little
        cmpw    $vornikat_paragraphs_needed, %cx
        jb      .Ltoo_little
        cmpw    $0x1000, %cx
        jbe     1f
        movw    $0x1000, %cx            # never more than the one segment
1:      movw    %cx, %si
        # Give the rest back to DOS, so that the interpreter can be started.
        addw    %ax, %cx
        subw    %bx, %cx
        pushw   %bx                     # (the header's stack is still in use)
        movw    %cx, %bx
        movb    $0x4A, %ah
        int     $0x21
        popw    %bx
        # The stack at the top of what is kept (0x10000 for a full segment).
        movw    %ds, %ax
        movw    %ax, %es
        movzwl  %si, %eax
        shll    $4, %eax
        movl    %eax, vornikat_stack_top
        subl    $4, %eax
        movw    %ds, %dx
        cli
        movw    %dx, %ss
        movl    %eax, %esp
        sti
        # Zero the bss.
        movw    $__bss_start, %di
        movw    $__bss_end, %cx
        subw    %di, %cx
        xorb    %al, %al
        rep stosb
        calll   vornikat_dos_main       # ends the program itself
        movw    $0x4CFF, %ax
        int     $0x21

.Ltoo_little:
        movw    $.Lmemory_message, %dx
        movb    $0x09, %ah
        int     $0x21
        movw    $0x4C08, %ax
        int     $0x21

# INT 1Bh, the BIOS's Ctrl-Break: noted at once, whatever DOS's BREAK setting.
        .globl  vornikat_bios_break_handler
vornikat_bios_break_handler:
        pushw   %ds
        movw    %cs:.Ldata_segment, %ds
        movb    $1, vornikat_break_seen
        popw    %ds
        iret

# INT 23h, DOS's Ctrl-C: note it and let DOS go on; the run stops between two files.
        .globl  vornikat_break_handler
vornikat_break_handler:
        pushw   %ds
        movw    %cs:.Ldata_segment, %ds
        movb    $1, vornikat_break_seen
        popw    %ds
        iret

# INT 24h, critical error: note the drive and the error, and tell DOS to fail
# the call (AL = 3) instead of asking Abort, Retry, Fail.
        .globl  vornikat_critical_handler
vornikat_critical_handler:
        pushw   %ds
        movw    %cs:.Ldata_segment, %ds
        movb    $1, vornikat_critical_seen
        movb    %al, vornikat_critical_drive
        pushw   %ax
        movw    %di, %ax
        movb    %al, vornikat_critical_code
        popw    %ax
        popw    %ds
        movb    $3, %al
        iret

# int vornikat_exec(const char* path, const void* parameterBlock): 4B00h.
# Some DOS versions lose every register but CS:IP across EXEC, so SS:SP, DS
# and ES are put back from the code segment.
        .globl  vornikat_exec
vornikat_exec:
        pushl   %ebp
        pushl   %ebx
        pushl   %esi
        pushl   %edi
        movl    20(%esp), %edx
        movl    24(%esp), %ebx
        movl    %esp, %cs:.Lsaved_esp
        movw    $0x4B00, %ax
        int     $0x21
        cli
        movw    %cs:.Ldata_segment, %si
        movw    %si, %ss
        movl    %cs:.Lsaved_esp, %esp
        sti
        movw    %si, %ds
        movw    %si, %es
        jc      1f
        xorl    %eax, %eax
        jmp     2f
1:      movzwl  %ax, %eax
2:      popl    %edi
        popl    %esi
        popl    %ebx
        popl    %ebp
        retl

# Kept in the code segment: written and read only through CS.
        .balign 4
.Lsaved_esp:              .long 0
.Ldata_segment:           .word 0

        .section .data
        .globl  vornikat_stack_top, vornikat_psp_segment
vornikat_stack_top:       .long 0
vornikat_psp_segment:     .word 0
        .globl  vornikat_break_seen, vornikat_critical_seen
        .globl  vornikat_critical_drive, vornikat_critical_code
vornikat_break_seen:      .byte 0
vornikat_critical_seen:   .byte 0
vornikat_critical_drive:  .byte 0
vornikat_critical_code:   .byte 0
.Lmemory_message:
        .ascii  "VORNIKAT: not enough memory. It needs room for the program, its data,\r\n"
        .ascii  "its heap and its stack; free some memory and run it again.\r\n$"
        .section .note.GNU-stack, "", @progbits
