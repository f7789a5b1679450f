# cmake/stub.cmake - stamps the linked viewer stub with its own size as DocumentOffset.
#
# The document of a document file begins right behind the stub, so the stub must know its own
# size; only the finished file knows it, hence a step after linking.
add_custom_command(TARGET selfdoc-viewer POST_BUILD
  COMMAND $<TARGET_FILE:selfdoc> stamp $<TARGET_FILE:selfdoc-viewer>
  COMMENT "Stamping DocumentOffset into selfdoc-viewer"
  VERBATIM)
add_dependencies(selfdoc-viewer selfdoc)
