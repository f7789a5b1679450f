# cmake/guide.cmake - the bundled guide, build/selfdoc-guide: a multi-section document about
# selfdoc itself, made from docs/guide/*.txt by the authoring tool during every build.
#
# The sections follow the files' names in sorted order. Only a build that has both the tool and
# the viewer stub can make the guide.
if(TARGET selfdoc AND TARGET selfdoc-viewer)
  file(GLOB SELFDOC_GUIDE_TEXTS CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/docs/guide/*.txt)
  list(SORT SELFDOC_GUIDE_TEXTS)
  set(SELFDOC_GUIDE ${CMAKE_BINARY_DIR}/selfdoc-guide)
  add_custom_command(
    OUTPUT ${SELFDOC_GUIDE}
    COMMAND $<TARGET_FILE:selfdoc> build -o ${SELFDOC_GUIDE} --title "The selfdoc guide"
            ${SELFDOC_GUIDE_TEXTS}
    DEPENDS selfdoc selfdoc-viewer ${SELFDOC_GUIDE_TEXTS}
    WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/docs/guide
    COMMENT "Building the guide document selfdoc-guide"
    VERBATIM)
  add_custom_target(selfdoc_guide ALL DEPENDS ${SELFDOC_GUIDE})
endif()
