// tests/dos/eat_memory.S - EATMEM.COM: stays resident, leaving only some memory free.
//
// A .COM program owns all free memory; it keeps all of it but the kilobytes its command line
// names (EATMEM 180; 100 without a number) and ends resident (int 21h 31h), so that the next
// program finds memory short.
    .code16
    .text
    .globl _start
_start:
    mov $0x81, %si         // the command tail: blanks, then decimal digits
    xor %bx, %bx
skip:
    lodsb
    cmp $' ', %al
    je skip
digit:
    sub $'0', %al
    cmp $9, %al
    ja parsed
    imul $10, %bx, %bx
    xor %ah, %ah
    add %ax, %bx
    lodsb
    jmp digit
parsed:
    test %bx, %bx
    jnz sized
    mov $100, %bx
sized:
    shl $6, %bx            // kilobytes to paragraphs
    mov 0x02, %ax          // the PSP's word 2: the segment behind the program's memory
    mov %cs, %cx
    sub %cx, %ax
    sub %bx, %ax
    mov %ax, %dx
    mov $0x3100, %ax
    int $0x21

    .section .note.GNU-stack, "", @progbits
