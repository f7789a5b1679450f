# cmake/core.cmake - the portable core, described once for every build: its folders and the
# flags that keep it freestanding. The host build (CMakeLists.txt), the shipped stubs
# (cmake/stub/), the DOS build (cmake/dos.cmake) and scripts/lint.py all read it, so a new
# folder of the core or a new backend is one edit here and one folder under platform/.
#
# The core runs where there is no C++ library beyond the freestanding headers: no exceptions, no
# RTTI, no thread-safe statics (a stub has no threads), no heap but the platform's blocks.

# The folders whose sources make the core, lowest layer first (format/ is the ground floor): a
# folder's code includes only its own and those before it (scripts/lint.py checks the includes).
set(SELFDOC_CORE_FOLDERS format kit decode document viewer menu startup)

# Compiler flags every build of the core takes; a target adds its own for size or machine.
set(SELFDOC_CORE_FLAGS -fno-exceptions -fno-rtti -fno-threadsafe-statics)

# Sets out to the core's sources under root (a program's own *_main.cpp is left out).
function(selfdoc_core_sources out root)
  set(globs "")
  foreach(folder ${SELFDOC_CORE_FOLDERS})
    list(APPEND globs ${root}/${folder}/*.cpp)
  endforeach()
  file(GLOB sources CONFIGURE_DEPENDS ${globs})
  list(FILTER sources EXCLUDE REGEX "_main\\.cpp$")
  set(${out} ${sources} PARENT_SCOPE)
endfunction()
