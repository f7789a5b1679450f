// platform/linux/sys/include/link.h - ElfW, as the C library names it.
#pragma once
#include <elf.h>
