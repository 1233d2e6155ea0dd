# BREAKIN.COM, a test helper: runs E:\VORNIKAT.EXE (the suite's drive E)
# with the rest of its command tail and presses Ctrl-Break for it: a timer
# hook (INT 1Ch) waits until VORNIKAT.EXE has put its own INT 1Bh handler in
# place, lets one more tick pass, then issues INT 1Bh once, as the BIOS does
# for the key. The exit status is VORNIKAT.EXE's.
        .include "exec.inc"
        helper_start
        save_vector 0x1B, .Lbios_break
        hook_vector 0x1C, .Lold_tick, .Ltick
        exec_program .Lprogram, 0x80
        unhook_vector 0x1C, .Lold_tick
        jc      .Lfail
        exit_with_status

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
.Lbios_break:   .word   0, 0
.Lold_tick:     .word   0, 0
.Lticks:        .byte   0
.Ldone:         .byte   0
