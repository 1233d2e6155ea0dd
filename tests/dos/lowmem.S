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
        .include "exec.inc"
        helper_start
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
        tail_without_letter
        exec_program .Lprogram, 0x82
        jc      .Lfail
        exit_with_status

# For M: an environment of its own for the child, "PAD=" and pad_bytes
# letters, in a block of its own; the child's copy of it fills its heap.
.Lpadded_environment:
        movb    $0x48, %ah
        movw    $(pad_bytes + 64) / 16, %bx
        int     $0x21
        jc      .Lfail
        movw    %ax, .Lblock            # the environment EXEC gives the child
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
