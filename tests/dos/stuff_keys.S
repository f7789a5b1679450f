// tests/dos/stuff_keys.S - STUFF.COM: puts the keys of STUFF.BIN into the BIOS keyboard buffer.
//
// STUFF.BIN holds pairs of bytes (character, scan code), as int 16h gives keys back; each is
// stored with int 16h function 05h, so that the next program reads them as typed. The buffer
// holds 15 keys; the rest are dropped. Exit code 0, or 1 when STUFF.BIN cannot be read.
    .code16
    .text
    .globl _start
_start:
    mov $0x3d00, %ax
    mov $name, %dx
    int $0x21
    jc failed
    mov %ax, %bx
    mov $0x3f00, %ax
    mov $64, %cx
    mov $keys, %dx
    int $0x21
    jc failed
    shr $1, %ax
    mov %ax, %bp
    mov $keys, %si
next:
    test %bp, %bp
    jz done
    mov (%si), %cl
    mov 1(%si), %ch
    mov $0x05, %ah
    int $0x16
    add $2, %si
    dec %bp
    jmp next
done:
    mov $0x4c00, %ax
    int $0x21
failed:
    mov $0x4c01, %ax
    int $0x21
name:
    .asciz "STUFF.BIN"
keys:
    .skip 64

    .section .note.GNU-stack, "", @progbits
