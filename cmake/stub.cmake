# cmake/stub.cmake - the viewer stubs: the shipped ones, static and stripped, one per target
# (cmake/stub/ built with the target's toolchain), and selfdoc-viewer-debug, the stub linked
# here with debug information for developers. Each is stamped with its own size as
# DocumentOffset after its last change: stripping shortens the file, so the stamp comes last.
#
# The document of a document file begins right behind the stub, so the stub must know its own
# size; only the finished file knows it, hence a step after linking.
#
# A sanitizer or fuzzing build cannot link the viewer statically: there build/selfdoc-viewer is
# a stamped copy of the debug stub, so that the tests run the instrumented viewer, and the static
# x86-64 stub (built as ever, without instruments) is build/selfdoc-viewer-static.
include(ExternalProject)

add_custom_command(TARGET selfdoc-viewer-debug POST_BUILD
  COMMAND $<TARGET_FILE:selfdoc> stamp $<TARGET_FILE:selfdoc-viewer-debug>
  COMMENT "Stamping DocumentOffset into selfdoc-viewer-debug"
  VERBATIM)
add_dependencies(selfdoc-viewer-debug selfdoc)

option(SELFDOC_STATIC_STUBS "Build the shipped static viewer stubs" ON)
set(SELFDOC_INSTRUMENTED OFF)
if(SELFDOC_SANITIZE OR SELFDOC_FUZZ)
  set(SELFDOC_INSTRUMENTED ON)
endif()

# The targets a document can be built for, each with its toolchain and its stub's file name in
# the build root (the install puts them in lib/selfdoc/ under the same names).
set(SELFDOC_STUB_TARGETS linux-x86_64 linux-aarch64)
set(SELFDOC_STUB_linux-x86_64_TOOLCHAIN toolchain-x86_64-linux.cmake)
set(SELFDOC_STUB_linux-x86_64_FILE selfdoc-viewer)
set(SELFDOC_STUB_linux-aarch64_TOOLCHAIN toolchain-aarch64-linux-gnu.cmake)
set(SELFDOC_STUB_linux-aarch64_FILE selfdoc-viewer-aarch64)
set(SELFDOC_STUB_linux-aarch64_NEEDS aarch64-linux-gnu-g++)

set(SELFDOC_STUB ${CMAKE_BINARY_DIR}/selfdoc-viewer)
set(SELFDOC_STUBS "")
set(SELFDOC_STATIC_FILES "")
if(SELFDOC_STATIC_STUBS)
  foreach(target ${SELFDOC_STUB_TARGETS})
    set(file ${CMAKE_BINARY_DIR}/${SELFDOC_STUB_${target}_FILE})
    if(SELFDOC_INSTRUMENTED AND file STREQUAL SELFDOC_STUB)
      set(file ${CMAKE_BINARY_DIR}/selfdoc-viewer-static)
    endif()
    if(SELFDOC_STUB_${target}_NEEDS)
      find_program(SELFDOC_${target}_COMPILER ${SELFDOC_STUB_${target}_NEEDS})
      if(NOT SELFDOC_${target}_COMPILER)
        message(STATUS "${SELFDOC_STUB_${target}_NEEDS} not found: no ${target} stub "
                       "(scripts/install-deps.sh installs it)")
        continue()
      endif()
    endif()
    set(dir ${CMAKE_BINARY_DIR}/stub-${target})
    set(toolchain ${CMAKE_CURRENT_SOURCE_DIR}/cmake/${SELFDOC_STUB_${target}_TOOLCHAIN})
    # A stub build first configured with another toolchain file keeps including that file (its
    # CMakeSystem.cmake names it) and would look for it again: it is made afresh instead.
    file(GLOB systems ${dir}/CMakeFiles/*/CMakeSystem.cmake)
    foreach(system ${systems})
      file(READ ${system} system_text)
      string(FIND "${system_text}" "${toolchain}" at)
      if(at EQUAL -1)
        file(REMOVE_RECURSE ${dir})
        break()
      endif()
    endforeach()
    # A changed toolchain file changes the arguments, and so configures the stub's build again.
    file(MD5 ${toolchain} toolchain_md5)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${toolchain})
    ExternalProject_Add(stub-${target}
      SOURCE_DIR ${CMAKE_CURRENT_SOURCE_DIR}/cmake/stub
      BINARY_DIR ${dir}
      CMAKE_GENERATOR ${CMAKE_GENERATOR}
      CMAKE_ARGS -DCMAKE_TOOLCHAIN_FILE=${toolchain}
                 -DCMAKE_BUILD_TYPE=MinSizeRel -DSELFDOC_SOURCE_DIR=${CMAKE_CURRENT_SOURCE_DIR}
                 -DSELFDOC_WERROR=${SELFDOC_WERROR} -DSELFDOC_TOOLCHAIN_MD5=${toolchain_md5}
                 -DSELFDOC_VERSION=${PROJECT_VERSION} -DSELFDOC_STUB_TARGET=${target}
      BUILD_ALWAYS ON
      INSTALL_COMMAND ""
      BUILD_BYPRODUCTS ${dir}/selfdoc-viewer
      USES_TERMINAL_BUILD ON)
    add_custom_command(OUTPUT ${file}
      COMMAND ${CMAKE_COMMAND} -E copy ${dir}/selfdoc-viewer ${file}
      COMMAND $<TARGET_FILE:selfdoc> stamp ${file}
      DEPENDS stub-${target} ${dir}/selfdoc-viewer selfdoc
      COMMENT "Stamping DocumentOffset into ${SELFDOC_STUB_${target}_FILE} (${target})"
      VERBATIM)
    add_custom_target(selfdoc-viewer-${target} ALL DEPENDS ${file})
    list(APPEND SELFDOC_STATIC_FILES ${file})
    if(NOT file STREQUAL ${CMAKE_BINARY_DIR}/selfdoc-viewer-static)
      list(APPEND SELFDOC_STUBS ${file})
    endif()
  endforeach()
endif()
if(SELFDOC_INSTRUMENTED OR NOT SELFDOC_STATIC_STUBS)
  add_custom_command(OUTPUT ${SELFDOC_STUB}
    COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:selfdoc-viewer-debug> ${SELFDOC_STUB}
    COMMAND $<TARGET_FILE:selfdoc> stamp ${SELFDOC_STUB}
    DEPENDS selfdoc-viewer-debug selfdoc
    COMMENT "Copying the debug stub to selfdoc-viewer (no static viewer in this build)"
    VERBATIM)
  list(INSERT SELFDOC_STUBS 0 ${SELFDOC_STUB})
endif()
add_custom_target(selfdoc_stubs ALL DEPENDS ${SELFDOC_STUBS} ${SELFDOC_STATIC_FILES})

# Each stub names its version and target beside the stamp (document/document_offset.cpp); the
# stamp step records its SHA-256 in selfdoc-stubs.sha256 beside it, where verify looks. The debug
# stub is this machine's; the static ones are told their target by their own builds.
set(SELFDOC_STUB_TARGET "linux-${CMAKE_SYSTEM_PROCESSOR}" CACHE STRING
  "The target the debug viewer stub names in its identity")
# On the core library (which has SELFDOC_VERSION already), so that a core built for another
# target names its own. The names are the ones the viewer's --version gives.
target_compile_definitions(selfdoc_core PRIVATE SELFDOC_STUB_TARGET="${SELFDOC_STUB_TARGET}")
