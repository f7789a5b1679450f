# cmake/dos.cmake - the DOS viewer stub: the core and platform/dos/ as a real-mode MZ executable.
#
# The host compiler builds 16-bit code with -m16 (32-bit instructions with operand-size
# prefixes, so the stub needs a 386 or later), freestanding, against the small include shim in
# platform/dos/include/; the compiler's driver links with ld (after link-time optimisation), which
# places code and data in two segments behind an MZ header written by the linker script, and
# objcopy makes the file. Two stubs come out: selfdoc-dos.exe, which
# documents carry, and selfdoc-dos-test.exe, whose input comes from a key file (see
# docs/dos-testing.md). Both are stamped like the Linux stub.
find_program(SELFDOC_LD NAMES ld.bfd ld)
find_program(SELFDOC_OBJCOPY NAMES objcopy)
# g++ makes the smaller stub (its link-time optimisation takes the backend's inline assembler),
# so it builds the stub whichever compiler builds the rest; clang++ only where there is no g++.
find_program(SELFDOC_DOS_CXX NAMES g++)
set(dos_gnu TRUE)
if(NOT SELFDOC_DOS_CXX AND CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  set(SELFDOC_DOS_CXX ${CMAKE_CXX_COMPILER})
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    set(dos_gnu FALSE)
  endif()
endif()
if(NOT SELFDOC_LD OR NOT SELFDOC_OBJCOPY OR NOT SELFDOC_DOS_CXX)
  message(STATUS "DOS stub: not built (needs g++ or clang++ with -m16, ld and objcopy)")
  return()
endif()

set(SELFDOC_DOS_FLAGS -m16 -march=i386 -Oz -std=c++20 -ffreestanding -fno-pic ${SELFDOC_CORE_FLAGS}
  -fno-asynchronous-unwind-tables -fno-stack-protector
  -fno-builtin -nostdinc -isystem ${CMAKE_SOURCE_DIR}/platform/dos/include
  -I${CMAKE_SOURCE_DIR} ${SELFDOC_WARNINGS})
# Size: -Oz (GCC 12 and clang) takes the smallest form of each step, about 270 bytes below -Os,
# and costs the first frame nothing, since the decoder's steps per nibble are forced inline;
# arguments in registers and a 4-byte stack alignment save most of the pushes and stack
# adjustments that 16-bit code pays dearly for; unused functions are dropped at the link.
list(APPEND SELFDOC_DOS_FLAGS -mregparm=3 -ffunction-sections -fdata-sections)
# The stub names its target beside its stamp, where verify reads it.
list(APPEND SELFDOC_DOS_FLAGS -DSELFDOC_STUB_TARGET="dos")
# The link takes the compile flags too (GCC's link-time optimisation compiles there).
set(SELFDOC_DOS_LINK_FLAGS "")
if(NOT dos_gnu)
  list(APPEND SELFDOC_DOS_FLAGS -mstack-alignment=4)
  list(APPEND SELFDOC_DOS_LINK_FLAGS -Wno-unused-command-line-argument)
else()
  list(APPEND SELFDOC_DOS_FLAGS -mpreferred-stack-boundary=2)
  # GCC turns copy loops into calls of memcpy, which in the backend's own memcpy would call
  # itself. Link-time optimisation lets the backend's constant answers (the output's encoding)
  # remove the core's code for the other case.
  list(APPEND SELFDOC_DOS_FLAGS -fno-tree-loop-distribute-patterns -flto)
endif()

selfdoc_core_sources(SELFDOC_DOS_SOURCES ${CMAKE_SOURCE_DIR})
file(GLOB dos_backend_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/platform/dos/*.cpp)
list(APPEND SELFDOC_DOS_SOURCES ${CMAKE_SOURCE_DIR}/startup/viewer_main.cpp ${dos_backend_sources}
  ${CMAKE_SOURCE_DIR}/platform/freestanding/memory_routines.cpp)

set(dos_dir ${CMAKE_BINARY_DIR}/dos)
file(MAKE_DIRECTORY ${dos_dir})
set(dos_common_objects "")
foreach(source ${SELFDOC_DOS_SOURCES})
  file(RELATIVE_PATH relative ${CMAKE_SOURCE_DIR} ${source})
  string(REPLACE "/" "_" name ${relative})
  set(object ${dos_dir}/${name}.o)
  add_custom_command(OUTPUT ${object}
    COMMAND ${SELFDOC_DOS_CXX} ${SELFDOC_DOS_FLAGS} -MD -MF ${object}.d -c ${source} -o ${object}
    DEPENDS ${source}
    DEPFILE ${object}.d
    COMMENT "DOS: compiling ${relative}"
    VERBATIM)
  if(name STREQUAL "platform_dos_input.cpp")
    set(dos_live_input ${object})
  elseif(name STREQUAL "platform_dos_script_input.cpp")
    set(dos_script_input ${object})
  else()
    list(APPEND dos_common_objects ${object})
  endif()
endforeach()

set(dos_start ${dos_dir}/start.o)
add_custom_command(OUTPUT ${dos_start}
  COMMAND ${SELFDOC_DOS_CXX} -m16 -c ${CMAKE_SOURCE_DIR}/platform/dos/start.S -o ${dos_start}
  DEPENDS ${CMAKE_SOURCE_DIR}/platform/dos/start.S
  VERBATIM)

set(dos_script ${CMAKE_SOURCE_DIR}/platform/dos/dos.ld)
function(selfdoc_dos_stub output input_object)
  set(elf ${dos_dir}/${output}.elf)
  set(exe ${CMAKE_BINARY_DIR}/${output})
  # Only the shipping stub is a genuine viewer for verify; the test stub's hash goes elsewhere.
  set(hashes "")
  if(output MATCHES "-test")
    set(hashes --hashes ${dos_dir}/selfdoc-test-stubs.sha256)
  endif()
  add_custom_command(OUTPUT ${exe}
    COMMAND ${SELFDOC_DOS_CXX} ${SELFDOC_DOS_FLAGS} ${SELFDOC_DOS_LINK_FLAGS} -nostdlib
      -nostartfiles -static -no-pie
      -fuse-ld=bfd -Wl,--build-id=none -Wl,--no-check-sections -Wl,--gc-sections
      -Wl,-T,${dos_script} -Wl,-Map,${elf}.map -o ${elf} ${dos_start} ${dos_common_objects}
      ${input_object}
    COMMAND ${SELFDOC_OBJCOPY} -O binary ${elf} ${exe}
    COMMAND $<TARGET_FILE:selfdoc> stamp ${exe} ${hashes}
    DEPENDS ${dos_start} ${dos_common_objects} ${input_object} ${dos_script} selfdoc
    COMMENT "DOS: linking and stamping ${output}"
    VERBATIM)
endfunction()
selfdoc_dos_stub(selfdoc-dos.exe ${dos_live_input})
selfdoc_dos_stub(selfdoc-dos-test.exe ${dos_script_input})

# Small .COM programs, each assembled from one source: STUFF.COM (tests/dos/) types keys into
# the BIOS keyboard buffer, so that the shipping stub can be driven through its real keyboard
# path; EATMEM.COM (tests/dos/) stays resident with all memory but the kilobytes its command line
# names (100 by default), for the refusal of short memory; SNAP.COM (tests/dos/) writes the
# display a program left to a file; NOTHING.COM (bench/dos/) is the DOS benchmark's program
# without work, and CLOCK.COM (bench/dos/) records the emulated machine's time around the
# programs it measures.
function(selfdoc_dos_com name source)
  get_filename_component(stem ${source} NAME_WE)
  set(output ${dos_dir}/${name})
  add_custom_command(OUTPUT ${output}
    COMMAND ${SELFDOC_DOS_CXX} -m16 -c ${CMAKE_SOURCE_DIR}/${source} -o ${dos_dir}/${stem}.o
    COMMAND ${SELFDOC_LD} -m elf_i386 -Ttext 0x100 --oformat binary -o ${output}
      ${dos_dir}/${stem}.o
    DEPENDS ${CMAKE_SOURCE_DIR}/${source}
    COMMENT "DOS: assembling ${name}"
    VERBATIM)
endfunction()
set(dos_stuff ${dos_dir}/STUFF.COM)
set(dos_eat ${dos_dir}/EATMEM.COM)
set(dos_nothing ${dos_dir}/NOTHING.COM)
set(dos_clock ${dos_dir}/CLOCK.COM)
set(dos_snap ${dos_dir}/SNAP.COM)
selfdoc_dos_com(STUFF.COM tests/dos/stuff_keys.S)
selfdoc_dos_com(EATMEM.COM tests/dos/eat_memory.S)
selfdoc_dos_com(NOTHING.COM bench/dos/nothing.S)
selfdoc_dos_com(CLOCK.COM bench/dos/clock.S)
selfdoc_dos_com(SNAP.COM tests/dos/snap_screen.S)
add_custom_target(selfdoc-dos ALL
  DEPENDS ${CMAKE_BINARY_DIR}/selfdoc-dos.exe ${CMAKE_BINARY_DIR}/selfdoc-dos-test.exe
  ${dos_stuff} ${dos_eat} ${dos_nothing} ${dos_clock} ${dos_snap})
# Installed beside the Linux stub, where `selfdoc build --target dos` looks for it.
install(FILES ${CMAKE_BINARY_DIR}/selfdoc-dos.exe DESTINATION ${SELFDOC_STUB_DIR})
