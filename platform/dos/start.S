// platform/dos/start.S - the entry of the DOS program: segments, stack, cleared data, then C++.
//
// DOS starts the program with CS:IP and SS:SP from the MZ header and DS = ES = the PSP. The
// header puts SS on the data segment, so DS and ES are set from it; the 32-bit stack and frame
// registers must have clear upper halves, since the compiler addresses through them.
    .code16
    .section .text.entry, "ax"
    .globl _start
_start:
    mov %ds, %dx
    mov %ss, %bx
    mov %bx, %ds
    mov %bx, %es
    cld
    // The loader does not clear the memory behind the file's data; four bytes a step (the
    // linker script aligns both ends to 4).
    mov $__bss_start, %di
    mov $__bss_end, %cx
    sub %di, %cx
    shr $2, %cx
    xor %eax, %eax
    rep stosl
    mov %dx, dos_psp_segment
    movzwl %sp, %esp
    xor %ebp, %ebp
    calll dos_start
    // dos_start never returns; should it, the program ends with code 255.
    mov $0x4cff, %ax
    int $0x21

    // Ctrl-C and Ctrl-Break: DOS calls interrupt 23h, whose default ends the program with the
    // screen as it stands; returning at once lets the program go on, so that it always ends
    // through its own exit.
    .globl dos_ignore_break
dos_ignore_break:
    iret

    .section .bss
    .globl dos_psp_segment
dos_psp_segment:
    .skip 2

    .section .note.GNU-stack, "", @progbits
