# cmake/toolchain-x86_64-linux-musl.cmake - the x86-64 viewer stub against musl (Debian's
# musl-tools), linked statically.
#
# musl ships no C++ library, and the stub needs none: g++ compiles against libstdc++'s headers
# (for <cstdio> and the like, which only wrap the C headers) and musl's C headers, and the link
# takes musl's start files and libc.a in place of glibc's.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_CXX_COMPILER g++)
set(musl_lib /usr/lib/x86_64-linux-musl)
set(musl_include /usr/include/x86_64-linux-musl)
if(NOT EXISTS ${musl_lib}/libc.a)
  message(FATAL_ERROR "musl is not installed (Debian: apt-get install musl-tools)")
endif()
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -dumpversion OUTPUT_VARIABLE gcc_version
  OUTPUT_STRIP_TRAILING_WHITESPACE)
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -dumpmachine OUTPUT_VARIABLE gcc_machine
  OUTPUT_STRIP_TRAILING_WHITESPACE)
foreach(file include crtbeginT.o crtend.o libgcc.a)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${file}
    OUTPUT_VARIABLE gcc_${file} OUTPUT_STRIP_TRAILING_WHITESPACE)
endforeach()
# libstdc++'s configuration asks __GLIBC_PREREQ, which only glibc defines.
set(CMAKE_CXX_FLAGS_INIT "-nostdinc -isystem /usr/include/c++/${gcc_version} \
-isystem /usr/include/${gcc_machine}/c++/${gcc_version} -isystem ${musl_include} \
-isystem ${gcc_include} '-D__GLIBC_PREREQ(a,b)=0'")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -no-pie -nostdlib -nostartfiles ${musl_lib}/crt1.o ${musl_lib}/crti.o \
${gcc_crtbeginT.o}")
set(CMAKE_CXX_STANDARD_LIBRARIES "-L${musl_lib} -lc ${gcc_libgcc.a} ${gcc_crtend.o} ${musl_lib}/crtn.o")
set(CMAKE_STRIP strip)
