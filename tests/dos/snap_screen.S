// tests/dos/snap_screen.S - SNAP.COM: writes the colour text screen to SCREEN.BIN.
//
// Run after a program in a batch file, it shows what that program left on the display: one
// frame in the layout of FRAMES.BIN (docs/dos-testing.md), the 4000 bytes of B800:0000 (each
// character, then its attribute), then the cursor's column and row from 1, 1 when it is shown,
// and 0. Exit code 0, or 1 when SCREEN.BIN cannot be written.
    .code16
    .text
    .globl _start
_start:
    mov $0x0300, %ax       // the cursor: DH row, DL column from 0, CH bit 5 hides it
    xor %bx, %bx
    int $0x10
    inc %dl
    mov %dl, cursor
    inc %dh
    mov %dh, cursor+1
    test $0x20, %ch
    jnz hidden
    movb $1, cursor+2
hidden:
    mov $0x3c00, %ax       // create, no attributes
    xor %cx, %cx
    mov $name, %dx
    int $0x21
    jc failed
    mov %ax, %bx
    push %ds
    mov $0xb800, %ax
    mov %ax, %ds
    xor %dx, %dx
    mov $4000, %cx
    mov $0x4000, %ax
    int $0x21
    pop %ds
    jc failed
    mov $0x4000, %ax
    mov $4, %cx
    mov $cursor, %dx
    int $0x21
    jc failed
    mov $0x3e00, %ax
    int $0x21
    mov $0x4c00, %ax
    int $0x21
failed:
    mov $0x4c01, %ax
    int $0x21
name:
    .asciz "SCREEN.BIN"
cursor:
    .byte 0, 0, 0, 0

    .section .note.GNU-stack, "", @progbits
