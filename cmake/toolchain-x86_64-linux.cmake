# cmake/toolchain-x86_64-linux.cmake - the x86-64 viewer stub, built by the host's g++ against
# no C library at all: cmake/stub/CMakeLists.txt links it with the freestanding Linux base
# (platform/linux/sys/).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_CXX_COMPILER g++)
set(CMAKE_STRIP strip)
