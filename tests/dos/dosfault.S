# DOSFAULT.COM, a test helper: runs E:\VORNIKAT.EXE with the rest of its
# command tail and makes DOS's critical-error and Ctrl-C paths happen for it,
# which DOSBox's own DOS never takes (it never raises INT 24h, and none of
# its INT 21h functions checks for Ctrl-C). It hooks INT 21h and does what
# DOS does there:
#   "DOSFAULT C args"  a call naming a path on drive B: raises INT 24h as a
#                      read error "drive not ready" on B (AL = 1, DI = 2,
#                      fail, retry and ignore allowed); after the handler's
#                      answer the call fails with error 53h (fail on INT 24h)
#   "DOSFAULT B args"  the tenth status check (0Bh) finds a Ctrl-C and
#                      raises INT 23h, then carries on with the call when the
#                      handler returns by IRET
# The exit status is VORNIKAT.EXE's, or 253 when its critical-error handler
# answered other than Fail, 254 when the helper itself failed.
        .include "exec.inc"
        helper_start
        movb    0x82, %al
        movb    %al, .Lmode
        hook_vector 0x21, .Lold_dos, .Lhook
        tail_without_letter
        exec_program .Lprogram, 0x82
        unhook_vector 0x21, .Lold_dos
        jc      .Lfail
        cmpb    $0, .Lwrong_answer
        jne     .Lwrong
        exit_with_status
.Lwrong:
        movw    $0x4CFD, %ax            # 253: the handler's answer was not Fail
        int     $0x21

# The INT 21h hook: DS, DX and every other register are the caller's.
.Lhook:
        cmpb    $0x0B, %ah
        je      .Lstatus
        cmpb    $'C', %cs:.Lmode
        jne     .Lchain
        cmpb    $0x3C, %ah              # create
        je      .Lpath
        cmpb    $0x3D, %ah              # open
        je      .Lpath
        cmpb    $0x41, %ah              # delete
        je      .Lpath
        cmpb    $0x43, %ah              # attributes
        je      .Lpath
        cmpb    $0x4E, %ah              # find first
        je      .Lpath
        cmpb    $0x56, %ah              # rename
        je      .Lpath
.Lchain:
        ljmp    *%cs:.Lold_dos

.Lstatus:
        cmpb    $'B', %cs:.Lmode
        jne     .Lchain
        incw    %cs:.Lchecks
        cmpw    $10, %cs:.Lchecks
        jne     .Lchain
        int     $0x23                   # DOS's Ctrl-C: an IRET goes on with the call
        jmp     .Lchain

.Lpath:
        pushw   %si
        pushw   %ax
        movw    %dx, %si
        movb    (%si), %al
        orb     $0x20, %al
        cmpb    $'b', %al
        jne     1f
        cmpb    $':', 1(%si)
        jne     1f
        popw    %ax
        popw    %si
        jmp     .Lcritical
1:      popw    %ax
        popw    %si
        jmp     .Lchain

.Lcritical:
        pushw   %bx
        pushw   %cx
        pushw   %dx
        pushw   %si
        pushw   %di
        pushw   %bp
        pushw   %ds
        pushw   %es
        movw    $0x3801, %ax            # read error, fail/retry/ignore allowed; drive B
        movw    $0x0002, %di            # drive not ready
        xorw    %bp, %bp
        xorw    %si, %si
        int     $0x24
        cmpb    $3, %al
        je      2f
        movb    $1, %cs:.Lwrong_answer
2:      popw    %es
        popw    %ds
        popw    %bp
        popw    %di
        popw    %si
        popw    %dx
        popw    %cx
        popw    %bx
        movw    $0x0053, %ax            # fail on INT 24h
        pushw   %bp
        movw    %sp, %bp
        orb     $1, 6(%bp)              # the caller's carry flag
        popw    %bp
        iret

        .data
.Lprogram:      .asciz  "E:\\VORNIKAT.EXE"
.Lold_dos:      .word   0, 0
.Lchecks:       .word   0
.Lmode:         .byte   0
.Lwrong_answer: .byte   0
