// platform/linux/sys/include/errno.h - for the stubs: the base declares the C library names at
// once.
#pragma once
#include <linux_base.h>
