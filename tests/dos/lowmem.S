# LOWMEM.COM, a test helper: runs VORNIKAT.EXE from the current directory
# with less memory than DOS would give it. "LOWMEM L args" leaves it
# low_paragraphs (room for the image and its start-up stack, too little for
# its data, heap and stack: it must refuse with its message), "LOWMEM H args"
# high_paragraphs (enough, but less than a full data segment: the stack sits
# lower). "LOWMEM M args" gives it an environment of pad_bytes and
# padded_paragraphs, so that its copy of the environment leaves the heap too
# little for the run. All are given when it is assembled (--defsym), from the
# program's link. The rest of the tail goes to VORNIKAT.EXE; the exit status
# is its status.
        .code16
        .text
        .globl  _start
_start:
        movw    $0x0FFE, %sp            # the stack inside the 4 KB kept below
        movb    $0x4A, %ah
        movw    $0x0100, %bx
        int     $0x21
        movw    $low_paragraphs, %di
        cmpb    $'H', 0x82
        jne     1f
        movw    $high_paragraphs, %di
1:      cmpb    $'M', 0x82
        jne     2f
        call    .Lpadded_environment
        movw    $padded_paragraphs, %di
2:      movb    $0x48, %ah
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

# For M: an environment of its own for the child, "PAD=" and pad_bytes
# letters, in a block of its own; the child's copy of it fills its heap.
.Lpadded_environment:
        movb    $0x48, %ah
        movw    $(pad_bytes + 64) / 16, %bx
        int     $0x21
        jc      .Lfail
        movw    %ax, .Lblock
        pushw   %es
        movw    %ax, %es
        xorw    %di, %di
        movl    $0x3D444150, %eax       # "PAD="
        stosl
        movw    $pad_bytes, %cx
        movb    $'X', %al
        rep stosb
        xorw    %ax, %ax
        stosw
        popw    %es
        ret

        .data
.Lprogram:      .asciz  "VORNIKAT.EXE"
.Lsaved_sp:     .word   0
.Lblock:        .word   0, 0x82, 0, 0x5C, 0, 0x6C, 0
