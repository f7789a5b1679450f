# cmake/windows.cmake - the Windows viewer stub: the core and platform/windows/ as a console
# program for x86-64 Windows, and the combined stub that runs on MS-DOS too.
#
# mingw-w64 compiles the core and the backend and links them without its C library's start-up
# (the backend has its own entry, platform/windows/system.cpp): the program imports only
# KERNEL32 and a few functions of msvcrt, which every Windows has. Static, stripped, without a
# time stamp in its header or a path of the build machine, so that two builds give the same
# bytes. Two stubs come out, as for DOS: selfdoc-windows.exe, which documents carry, and
# selfdoc-windows-test.exe, whose input comes from a key file (docs/dos-testing.md). Both are
# stamped like the other stubs.
#
# With the DOS stubs beside them, `selfdoc combine` makes selfdoc-pc.exe (and its test twin):
# the Windows program, whose MZ header is rewritten so that MS-DOS loads the DOS program stored
# behind it. Only x86-64: a 32-bit build's tests would need Wine's 32-bit half (the i386
# architecture), which this build does not assume.
find_program(SELFDOC_MINGW_CXX NAMES x86_64-w64-mingw32-g++-win32 x86_64-w64-mingw32-g++)
if(NOT SELFDOC_MINGW_CXX)
  message(STATUS "Windows stub: not built (needs x86_64-w64-mingw32-g++; scripts/install-deps.sh "
                 "installs it)")
  return()
endif()

set(SELFDOC_WINDOWS_FLAGS -std=c++20 -Os ${SELFDOC_CORE_FLAGS} -fno-asynchronous-unwind-tables
  -fno-unwind-tables -I${CMAKE_SOURCE_DIR} ${SELFDOC_WARNINGS} -DNDEBUG
  -DSELFDOC_VERSION="${PROJECT_VERSION}" -DSELFDOC_STUB_TARGET="windows-x86_64"
  # Nothing of the build machine: no paths, no compiler banner.
  -ffile-prefix-map=${CMAKE_SOURCE_DIR}/= -ffile-prefix-map=${CMAKE_BINARY_DIR}/= -fno-ident)
# No C library start-up: the entry is the backend's; memmove and strlen come from msvcrt, the
# stack probe of large frames from libgcc. No time stamp in the header.
set(SELFDOC_WINDOWS_LINK_FLAGS -static -s -nostdlib -Wl,-e,selfdoc_start -Wl,--gc-sections
  -Wl,--no-insert-timestamp)
set(SELFDOC_WINDOWS_LIBRARIES -lkernel32 -lmsvcrt -lgcc)

selfdoc_core_sources(SELFDOC_WINDOWS_SOURCES ${CMAKE_SOURCE_DIR})
file(GLOB windows_backend_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/platform/windows/*.cpp)
list(APPEND SELFDOC_WINDOWS_SOURCES ${CMAKE_SOURCE_DIR}/startup/viewer_main.cpp
  ${windows_backend_sources})

set(windows_dir ${CMAKE_BINARY_DIR}/windows)
file(MAKE_DIRECTORY ${windows_dir})
set(windows_common_objects "")
foreach(source ${SELFDOC_WINDOWS_SOURCES})
  file(RELATIVE_PATH relative ${CMAKE_SOURCE_DIR} ${source})
  string(REPLACE "/" "_" name ${relative})
  set(object ${windows_dir}/${name}.obj)
  add_custom_command(OUTPUT ${object}
    COMMAND ${SELFDOC_MINGW_CXX} ${SELFDOC_WINDOWS_FLAGS} -MD -MF ${object}.d -c ${source}
      -o ${object}
    DEPENDS ${source}
    DEPFILE ${object}.d
    COMMENT "Windows: compiling ${relative}"
    VERBATIM)
  if(name STREQUAL "platform_windows_input.cpp")
    set(windows_live_input ${object})
  elseif(name STREQUAL "platform_windows_script_input.cpp")
    set(windows_script_input ${object})
  else()
    list(APPEND windows_common_objects ${object})
  endif()
endforeach()

function(selfdoc_windows_stub output input_object)
  set(exe ${CMAKE_BINARY_DIR}/${output})
  # Only the shipping stub is a genuine viewer for verify; the test stub's hash goes elsewhere.
  set(hashes "")
  if(output MATCHES "-test")
    set(hashes --hashes ${windows_dir}/selfdoc-test-stubs.sha256)
  endif()
  add_custom_command(OUTPUT ${exe}
    COMMAND ${SELFDOC_MINGW_CXX} ${SELFDOC_WINDOWS_LINK_FLAGS} -o ${exe} ${windows_common_objects}
      ${input_object} ${SELFDOC_WINDOWS_LIBRARIES}
    COMMAND $<TARGET_FILE:selfdoc> stamp ${exe} ${hashes}
    DEPENDS ${windows_common_objects} ${input_object} selfdoc
    COMMENT "Windows: linking and stamping ${output}"
    VERBATIM)
endfunction()
selfdoc_windows_stub(selfdoc-windows.exe ${windows_live_input})
selfdoc_windows_stub(selfdoc-windows-test.exe ${windows_script_input})
set(windows_outputs ${CMAKE_BINARY_DIR}/selfdoc-windows.exe
  ${CMAKE_BINARY_DIR}/selfdoc-windows-test.exe)

# The stub for any PC: the Windows stub with the DOS stub behind it, once both are stamped.
if(TARGET selfdoc-dos)
  function(selfdoc_pc_stub output windows dos)
    set(hashes "")
    if(output MATCHES "-test")
      set(hashes --hashes ${windows_dir}/selfdoc-test-stubs.sha256)
    endif()
    add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/${output}
      COMMAND $<TARGET_FILE:selfdoc> combine ${CMAKE_BINARY_DIR}/${windows}
        ${CMAKE_BINARY_DIR}/${dos} -o ${CMAKE_BINARY_DIR}/${output} ${hashes}
      DEPENDS ${CMAKE_BINARY_DIR}/${windows} ${CMAKE_BINARY_DIR}/${dos} selfdoc
      COMMENT "Combining ${windows} and ${dos} into ${output}"
      VERBATIM)
  endfunction()
  selfdoc_pc_stub(selfdoc-pc.exe selfdoc-windows.exe selfdoc-dos.exe)
  selfdoc_pc_stub(selfdoc-pc-test.exe selfdoc-windows-test.exe selfdoc-dos-test.exe)
  list(APPEND windows_outputs ${CMAKE_BINARY_DIR}/selfdoc-pc.exe
    ${CMAKE_BINARY_DIR}/selfdoc-pc-test.exe)
endif()
add_custom_target(selfdoc-windows ALL DEPENDS ${windows_outputs})
if(TARGET selfdoc-dos)
  add_dependencies(selfdoc-windows selfdoc-dos)
endif()
# Installed beside the other stubs, where `selfdoc build --target windows-x86_64` and
# `--target pc` look for them.
install(FILES ${CMAKE_BINARY_DIR}/selfdoc-windows.exe DESTINATION ${SELFDOC_STUB_DIR})
if(TARGET selfdoc-dos)
  install(FILES ${CMAKE_BINARY_DIR}/selfdoc-pc.exe DESTINATION ${SELFDOC_STUB_DIR})
endif()
