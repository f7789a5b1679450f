// bench/dos/clock.S - CLOCK.COM: appends the emulated machine's time to TIME.BIN.
//
// Run before and after a program in a batch file, it gives that program's time on the emulated
// clock, whatever the host's speed: six bytes a call, the BIOS tick count (4 bytes, 18.2 a second)
// and the ticks of the timer chip elapsed since it (2 bytes, 1193182 a second, 65536 to a BIOS
// tick). The first call, which creates the file, sets the timer's channel 0 to count down evenly
// (mode 2; the BIOS leaves it in mode 3, which counts by twos and twice a period) at the same
// period, so that the BIOS clock keeps its pace. A tick whose interrupt is due but not yet taken
// is counted: the chip's count has run out then, so it reads high. Exit code 0, or 1 when TIME.BIN
// cannot be written.
    .code16
    .text
    .globl _start
_start:
    mov $0x3d01, %ax       // open for writing
    mov $name, %dx
    int $0x21
    jnc opened
    mov $0x3c00, %ax       // the first call: create, and set the timer
    xor %cx, %cx
    int $0x21
    jc failed
    push %ax
    cli
    mov $0x34, %al         // channel 0, low byte then high byte, mode 2, binary
    out %al, $0x43
    xor %al, %al
    out %al, $0x40         // a count of 0 is 65536, the BIOS's own period
    out %al, $0x40
    sti
    pop %ax
opened:
    mov %ax, %bx
    cli
    xor %al, %al           // latch channel 0's count
    out %al, $0x43
    in $0x40, %al
    mov %al, %cl
    in $0x40, %al
    mov %al, %ch
    push %ds
    mov $0x40, %ax
    mov %ax, %ds
    mov 0x6c, %si
    mov 0x6e, %di
    pop %ds
    mov $0x0a, %al         // the interrupt controller's request register
    out %al, $0x20
    in $0x20, %al
    sti
    neg %cx                // the timer counts down from 65536
    test $1, %al
    jz stored
    cmp $0x8000, %cx       // the count ran out just now: its tick is not counted yet
    jae stored
    add $1, %si
    adc $0, %di
stored:
    mov %si, record
    mov %di, record+2
    mov %cx, record+4
    mov $0x4202, %ax       // to the end of the file
    xor %cx, %cx
    xor %dx, %dx
    int $0x21
    jc failed
    mov $0x4000, %ax
    mov $6, %cx
    mov $record, %dx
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
    .asciz "TIME.BIN"
record:
    .skip 6

    .section .note.GNU-stack, "", @progbits
