# cmake/stub.cmake - stamps the linked viewer stub with its own size as DocumentOffset.
#
# The document of a document file begins right behind the stub, so the stub must know its own
# size; only the finished file knows it, hence a step after linking.
add_custom_command(TARGET selfdoc-viewer POST_BUILD
  COMMAND $<TARGET_FILE:selfdoc> stamp $<TARGET_FILE:selfdoc-viewer>
  COMMENT "Stamping DocumentOffset into selfdoc-viewer"
  VERBATIM)
add_dependencies(selfdoc-viewer selfdoc)

# The stub names its version and target beside the stamp (startup/document_offset.cpp); the
# stamp step records its SHA-256 in selfdoc-stubs.sha256 beside it, where verify looks.
set(SELFDOC_STUB_TARGET "linux-${CMAKE_SYSTEM_PROCESSOR}" CACHE STRING
  "The target the viewer stub names in its identity")
# On the core library (which has SELFDOC_VERSION already), so that a core built for another
# target names its own. The names are the ones the viewer's --version gives.
target_compile_definitions(selfdoc_core PRIVATE SELFDOC_STUB_TARGET="${SELFDOC_STUB_TARGET}")
