// bench/dos/nothing.S - NOTHING.COM: the DOS benchmark's baseline, a program with no work.
//
// It does only what the test stub does around its first screen when its key script is empty:
// it creates FRAMES.BIN (the file whose appearance the benchmark takes as the first frame) and
// ends with exit code 254. What DOSBox takes to run it is DOSBox's own start and end, so the
// stub's time less this one is the program's own.
    .code16
    .text
    .globl _start
_start:
    mov $0x3C00, %ax       // create, no attributes
    xor %cx, %cx
    mov $name, %dx
    int $0x21
    mov $0x4CFE, %ax       // end with 254; DOS closes the file
    int $0x21
name:
    .asciz "FRAMES.BIN"

    .section .note.GNU-stack, "", @progbits
