# cmake/guide.cmake - the bundled guide: a one-section document built from docs/guide/guide.txt
# with the selfdoc tool and the viewer stub of this build; `make demo` opens it.
if(TARGET selfdoc AND TARGET selfdoc-viewer)
  set(SELFDOC_GUIDE_TEXT ${CMAKE_CURRENT_SOURCE_DIR}/docs/guide/guide.txt)
  set(SELFDOC_GUIDE ${CMAKE_BINARY_DIR}/selfdoc-guide)
  add_custom_command(OUTPUT ${SELFDOC_GUIDE}
    COMMAND $<TARGET_FILE:selfdoc> build --stub $<TARGET_FILE:selfdoc-viewer>
            -o ${SELFDOC_GUIDE} ${SELFDOC_GUIDE_TEXT}
    DEPENDS selfdoc selfdoc-viewer ${SELFDOC_GUIDE_TEXT}
    COMMENT "Building the guide document selfdoc-guide"
    VERBATIM)
  add_custom_target(selfdoc_guide ALL DEPENDS ${SELFDOC_GUIDE})
endif()
