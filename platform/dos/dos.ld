/* platform/dos/dos.ld - the MZ executable of the DOS program: header, code, data.
 *
 * Small model: the code is linked at offset 0 of its own segment, the data (read-only data
 * included) at offset 0 of the segment behind it. The header asks DOS for exactly one data
 * segment of 64 KB beyond the code, and starts the stack at its top; there are no relocations,
 * since the start-up code takes the data segment from SS. */
OUTPUT_FORMAT("elf32-i386")
OUTPUT_ARCH(i386)
ENTRY(_start)

__stack_size = 8192;

SECTIONS {
  .header 0 : AT(0) {
    SHORT(0x5A4D)                       /* "MZ" */
    SHORT(__file_size % 512)            /* bytes in the last page */
    SHORT((__file_size + 511) / 512)    /* pages of 512 bytes */
    SHORT(0)                            /* relocations */
    SHORT(2)                            /* header paragraphs */
    SHORT(__extra_paragraphs)           /* memory needed beyond the file */
    SHORT(__extra_paragraphs)           /* and no more */
    SHORT(__code_paragraphs)            /* SS: the data segment */
    SHORT(0xFFFE)                       /* SP */
    SHORT(0)                            /* checksum, unused */
    SHORT(_start)                       /* IP */
    SHORT(0)                            /* CS: the first segment of the image */
    SHORT(0x1C)                         /* relocation table */
    SHORT(0)                            /* overlay */
    . = 32;
  }
  .text 0 : AT(32) {
    KEEP(*(.text.entry))
    *(.text .text.*)
    . = ALIGN(16);
  }
  __code_paragraphs = SIZEOF(.text) / 16;
  .data 0 : AT(32 + SIZEOF(.text)) {
    *(.rodata .rodata.*)
    *(.data .data.*)
    . = ALIGN(2);
  }
  __data_size = SIZEOF(.data);
  .bss ALIGN(__data_size, 4) (NOLOAD) : {
    __bss_start = .;
    *(.bss .bss.*)
    *(COMMON)
    . = ALIGN(4);
    __bss_end = .;
  }
  __heap_start = __bss_end;
  __file_size = 32 + SIZEOF(.text) + SIZEOF(.data);
  __extra_paragraphs = (0x10000 - __data_size + 15) / 16;

  /* Static constructors would need running before main; the core has none. */
  .init_array : { *(.init_array .init_array.* .ctors .ctors.*) }
  ASSERT(SIZEOF(.init_array) == 0, "static constructors are not run by the DOS start-up")
  /* The near heap must hold the largest menu: 250 records of 67 bytes, 250 items of 41, one
   * current record, and a block header for each. */
  ASSERT(__bss_end + __stack_size + 27100 <= 0x10000, "the data segment leaves too little heap")
  ASSERT(SIZEOF(.text) <= 0x10000, "the code is larger than one segment")

  /DISCARD/ : { *(.comment) *(.note*) *(.eh_frame*) *(.fini_array*) *(.dtors*) }
}
