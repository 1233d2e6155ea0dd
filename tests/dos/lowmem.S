# LOWMEM.COM, a test helper: runs VORNIKAT.COM from the current directory
# with less memory than DOS would give it. "LOWMEM L args" leaves 52 KB for
# it (room for the image, too little for its data, heap and stack: it must
# refuse with its message), "LOWMEM H args" 63.5 KB
# (enough, but less than a full segment: the stack sits lower). The rest of
# the tail goes to VORNIKAT.COM; the exit status is its status.
        .code16
        .text
        .globl  _start
_start:
        movw    $0x0FFE, %sp            # the stack inside the 4 KB kept below
        movb    $0x4A, %ah
        movw    $0x0100, %bx
        int     $0x21
        movw    $0x0D00, %di            # L: 52 KB
        cmpb    $'H', 0x82
        jne     1f
        movw    $0x0FE0, %di            # H: 63.5 KB
1:      movb    $0x48, %ah
        movw    $0xFFFF, %bx
        int     $0x21                   # fails, and gives the largest block in BX
        subw    %di, %bx
        jbe     .Lfail
        movb    $0x48, %ah
        int     $0x21                   # take all but the memory left for the child
        jc      .Lfail
        # The child's tail: ours without the letter, its length where the letter was.
        movb    0x80, %al
        subb    $2, %al
        movb    %al, 0x82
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
        jc      .Lfail
        movb    $0x4D, %ah
        int     $0x21
        movb    $0x4C, %ah
        int     $0x21
.Lfail:
        movw    $0x4CFE, %ax            # 254: the helper itself failed
        int     $0x21

        .data
.Lprogram:      .asciz  "VORNIKAT.COM"
.Lsaved_sp:     .word   0
.Lblock:        .word   0, 0x82, 0, 0x5C, 0, 0x6C, 0
