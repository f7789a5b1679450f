# cmake/toolchain-aarch64-linux-gnu.cmake - the aarch64 viewer stub, cross-built with Debian's
# g++-aarch64-linux-gnu. The stub takes nothing of the cross compiler's C library:
# cmake/stub/CMakeLists.txt links it with the freestanding Linux base (platform/linux/sys/).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_STRIP aarch64-linux-gnu-strip)
set(CMAKE_FIND_ROOT_PATH /usr/aarch64-linux-gnu)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
