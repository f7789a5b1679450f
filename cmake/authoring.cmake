# cmake/authoring.cmake - the selfdoc tool: its libraries, and the executable in the build root.
find_package(CLI11 CONFIG REQUIRED)
pkg_check_modules(INIH REQUIRED IMPORTED_TARGET inih)
# verify: SHA-256 from OpenSSL's libcrypto, its --json report with nlohmann's JSON.
pkg_check_modules(LIBCRYPTO REQUIRED IMPORTED_TARGET libcrypto)
find_package(nlohmann_json 3 CONFIG REQUIRED)
target_link_libraries(selfdoc_authoring PUBLIC CLI11::CLI11 PkgConfig::INIH PkgConfig::LIBCRYPTO
  nlohmann_json::nlohmann_json)
target_compile_definitions(selfdoc_authoring PRIVATE SELFDOC_VERSION="${PROJECT_VERSION}")
# The tool reads blocks with the viewer's own decoder, a pure module of the core.
target_sources(selfdoc_authoring PRIVATE ${CMAKE_SOURCE_DIR}/decode/nibble_decoder.cpp)

# The tool takes the whole core on the headless backend: preview runs a document's own viewer on
# a virtual screen, and the code page 437 table is shared.
add_executable(selfdoc authoring/selfdoc_main.cpp)
selfdoc_link_backend(selfdoc selfdoc_headless)
target_link_libraries(selfdoc PRIVATE selfdoc_authoring)
set_target_properties(selfdoc PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})

# The text input: ICU normalises and transliterates, iconv (in the C library) reads other
# encodings, cmark-gfm renders Markdown.
pkg_check_modules(ICU REQUIRED IMPORTED_TARGET icu-uc icu-i18n)
target_link_libraries(selfdoc_authoring PUBLIC PkgConfig::ICU)
find_package(nlohmann_json 3 REQUIRED)
target_link_libraries(selfdoc_authoring PUBLIC nlohmann_json::nlohmann_json)
# libcmark-gfm.pc names the extensions library (tables, task lists) too.
pkg_check_modules(CMARK REQUIRED IMPORTED_TARGET libcmark-gfm)
target_link_libraries(selfdoc_authoring PUBLIC PkgConfig::CMARK)
# --split-at and the manifest's split-at: RE2 matches in linear time whatever the pattern.
pkg_check_modules(RE2 REQUIRED IMPORTED_TARGET re2)
target_link_libraries(selfdoc_authoring PUBLIC PkgConfig::RE2)
