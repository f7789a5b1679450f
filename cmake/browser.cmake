# cmake/browser.cmake - the web stub: the core and platform/browser/ as a wasm module inside a page.
#
# clang compiles the core for wasm32 with the core's freestanding flags, against the
# target-neutral fixed-width headers of platform/dos/include/ (there is no C library); wasm-ld
# (Debian's lld) links the module; binaryen's wasm-opt instruments it with asyncify, so that the
# core's blocking waits can return to the browser and resume, and shrinks it. The page
# (platform/browser/page.html with backend.js) is put together with the module as base64 by
# platform/browser/make_page.py and stamped by the tool like every other stub.
find_program(SELFDOC_WASM_CXX NAMES clang++ clang++-16 clang++-15 clang++-14)
find_program(SELFDOC_WASM_LD NAMES wasm-ld wasm-ld-16 wasm-ld-15 wasm-ld-14)
find_program(SELFDOC_WASM_OPT NAMES wasm-opt)
find_package(Python3 COMPONENTS Interpreter)
if(NOT SELFDOC_WASM_CXX OR NOT SELFDOC_WASM_LD OR NOT SELFDOC_WASM_OPT OR NOT Python3_FOUND)
  message(STATUS "web stub: not built (needs clang++, wasm-ld from lld, wasm-opt from binaryen "
    "and python3)")
  return()
endif()

set(SELFDOC_WASM_FLAGS --target=wasm32 -Oz -std=c++20 -ffreestanding ${SELFDOC_CORE_FLAGS}
  -fno-builtin -nostdinc -isystem ${CMAKE_SOURCE_DIR}/platform/dos/include
  -mbulk-memory -ffunction-sections -fdata-sections -flto
  -I${CMAKE_SOURCE_DIR} ${SELFDOC_WARNINGS}
  -DSELFDOC_VERSION="${PROJECT_VERSION}" -DSELFDOC_STUB_TARGET="html")

selfdoc_core_sources(browser_sources ${CMAKE_SOURCE_DIR})
file(GLOB browser_backend CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/platform/browser/*.cpp)
list(APPEND browser_sources ${CMAKE_SOURCE_DIR}/startup/viewer_main.cpp ${browser_backend}
  ${CMAKE_SOURCE_DIR}/platform/freestanding/memory_routines.cpp)

set(browser_dir ${CMAKE_BINARY_DIR}/browser)
file(MAKE_DIRECTORY ${browser_dir})
set(browser_objects "")
foreach(source ${browser_sources})
  file(RELATIVE_PATH relative ${CMAKE_SOURCE_DIR} ${source})
  string(REPLACE "/" "_" name ${relative})
  set(object ${browser_dir}/${name}.o)
  add_custom_command(OUTPUT ${object}
    COMMAND ${SELFDOC_WASM_CXX} ${SELFDOC_WASM_FLAGS} -MD -MF ${object}.d -c ${source} -o ${object}
    DEPENDS ${source}
    DEPFILE ${object}.d
    COMMENT "web: compiling ${relative}"
    VERBATIM)
  list(APPEND browser_objects ${object})
endforeach()

# The objects are LLVM bitcode: wasm-ld optimises the program whole (a fifth smaller than linking
# compiled objects). The imports that wait are the only ones asyncify unwinds through
# (platform/browser/browser.hpp).
set(browser_module ${browser_dir}/selfdoc.wasm)
set(browser_page ${CMAKE_BINARY_DIR}/selfdoc-html.html)
set(browser_files ${CMAKE_SOURCE_DIR}/platform/browser/page.html
  ${CMAKE_SOURCE_DIR}/platform/browser/backend.js ${CMAKE_SOURCE_DIR}/platform/browser/make_page.py)
add_custom_command(OUTPUT ${browser_page}
  COMMAND ${SELFDOC_WASM_LD} --no-entry --gc-sections --strip-all -o ${browser_dir}/linked.wasm
    ${browser_objects}
  COMMAND ${SELFDOC_WASM_OPT} --enable-bulk-memory ${browser_dir}/linked.wasm --asyncify
    --pass-arg=asyncify-imports@env.wait_event,env.sleep -Oz -o ${browser_module}
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/platform/browser/make_page.py ${browser_files}
    ${browser_module} ${browser_page}
  COMMAND $<TARGET_FILE:selfdoc> stamp ${browser_page}
  DEPENDS ${browser_objects} ${browser_files} selfdoc
  COMMENT "web: linking, instrumenting and stamping selfdoc-html.html"
  VERBATIM)
add_custom_target(selfdoc-html ALL DEPENDS ${browser_page})
# Installed beside the other stubs, where `selfdoc build --target html` looks for it.
install(FILES ${browser_page} DESTINATION ${SELFDOC_STUB_DIR})
