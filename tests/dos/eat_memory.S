// tests/dos/eat_memory.S - EATMEM.COM: stays resident, leaving only 100 KB of memory free.
//
// A .COM program owns all free memory; it keeps all of it but the last 100 KB (6400 paragraphs)
// and ends resident (int 21h 31h), so that the next program finds memory short.
    .code16
    .text
    .globl _start
_start:
    mov 0x02, %ax          // the PSP's word 2: the segment behind the program's memory
    mov %cs, %bx
    sub %bx, %ax
    sub $6400, %ax
    mov %ax, %dx
    mov $0x3100, %ax
    int $0x21

    .section .note.GNU-stack, "", @progbits
