# cmake/toolchain-aarch64-linux-gnu.cmake - the aarch64 viewer stub, cross-built with Debian's
# g++-aarch64-linux-gnu against its static glibc (libc6-dev-arm64-cross): Debian has no musl
# for a cross build.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_STRIP aarch64-linux-gnu-strip)
# The printer then reaches a print server by its address only: see platform/linux/printer.cpp.
set(SELFDOC_STUB_DEFINITIONS SELFDOC_STATIC_GLIBC)
set(CMAKE_FIND_ROOT_PATH /usr/aarch64-linux-gnu)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
