# BREAKIN.COM, a test helper: runs E:\VORNIKAT.EXE (the suite's drive E)
# with the rest of its command tail and presses Ctrl-Break for it: a timer
# hook (INT 1Ch) waits until VORNIKAT.EXE has put its own INT 1Bh handler in
# place, lets one more tick pass, then issues INT 1Bh once, as the BIOS does
# for the key. The exit status is VORNIKAT.EXE's.
        .code16
        .text
        .globl  _start
_start:
        movw    $0x0FFE, %sp
        movb    $0x4A, %ah
        movw    $0x0100, %bx
        int     $0x21                   # keep 4 KB, give the rest to the child
        movw    $0x351B, %ax
        int     $0x21
        movw    %bx, .Lbios_break
        movw    %es, .Lbios_break + 2
        movw    $0x351C, %ax
        int     $0x21
        movw    %bx, .Lold_tick
        movw    %es, .Lold_tick + 2
        pushw   %cs
        popw    %es
        movw    $0x251C, %ax
        movw    $.Ltick, %dx
        int     $0x21
        movw    %cs, %ax
        movw    %ax, .Lblock + 4
        movw    %ax, .Lblock + 8
        movw    %ax, .Lblock + 12
        movw    $.Lblock, %bx
        movw    $.Lprogram, %dx
        movw    %sp, %cs:.Lsaved_sp
        movw    $0x4B00, %ax
        int     $0x21
        cli
        movw    %cs, %si
        movw    %si, %ss
        movw    %cs:.Lsaved_sp, %sp
        sti
        movw    %si, %ds
        movw    %si, %es
        sbbw    %di, %di                # DI: -1 when EXEC failed
        pushw   %ds
        movw    .Lold_tick, %dx
        movw    .Lold_tick + 2, %ax
        movw    %ax, %ds
        movw    $0x251C, %ax
        int     $0x21
        popw    %ds
        testw   %di, %di
        jnz     .Lfail
        movb    $0x4D, %ah
        int     $0x21
        movb    $0x4C, %ah
        int     $0x21
.Lfail:
        movw    $0x4CFE, %ax
        int     $0x21

.Ltick:
        pushw   %ax
        pushw   %es
        cmpb    $0, %cs:.Ldone
        jne     .Lchain
        xorw    %ax, %ax
        movw    %ax, %es
        movw    %es:0x6C, %ax           # INT 1Bh's vector at 0000:006C
        cmpw    %cs:.Lbios_break, %ax
        jne     .Lhooked
        movw    %es:0x6E, %ax
        cmpw    %cs:.Lbios_break + 2, %ax
        je      .Lchain
.Lhooked:
        incb    %cs:.Lticks
        cmpb    $2, %cs:.Lticks
        jb      .Lchain
        movb    $1, %cs:.Ldone
        int     $0x1B
.Lchain:
        popw    %es
        popw    %ax
        ljmp    *%cs:.Lold_tick

        .data
.Lprogram:      .asciz  "E:\\VORNIKAT.EXE"
.Lsaved_sp:     .word   0
.Lbios_break:   .word   0, 0
.Lold_tick:     .word   0, 0
.Lticks:        .byte   0
.Ldone:         .byte   0
.Lblock:        .word   0, 0x80, 0, 0x5C, 0, 0x6C, 0
