# cmake/guide.cmake - the bundled guide, build/selfdoc-guide: a multi-section document about
# selfdoc itself, made from the text files in docs/guide/ by the authoring tool during every
# build. Only a build that has both the tool and the viewer stub can make it.
if(TARGET selfdoc AND TARGET selfdoc_stubs)
  set(SELFDOC_GUIDE_DIR ${CMAKE_CURRENT_SOURCE_DIR}/docs/guide)
  # The sections in menu order, each as TITLE=FILE.
  set(SELFDOC_GUIDE_SECTIONS
    "Welcome to selfdoc=01-welcome.txt"
    "Reading a document=02-reading.txt"
    "Keys of the viewer=03-keys.txt"
    "Finding text and going to a line=04-finding.txt"
    "Printing and saving=05-printing.txt"
    "Building documents of your own=06-building.txt"
    "The manifest=07-manifest.txt"
    "Colours=08-colours.txt"
    "The file format=09-format.txt"
    "Limits=10-limits.txt"
    "Troubleshooting=11-troubleshooting.txt")
  set(SELFDOC_GUIDE_TEXTS "")
  foreach(section ${SELFDOC_GUIDE_SECTIONS})
    string(REGEX REPLACE "^.*=" "" file "${section}")
    list(APPEND SELFDOC_GUIDE_TEXTS ${SELFDOC_GUIDE_DIR}/${file})
  endforeach()
  set(SELFDOC_GUIDE ${CMAKE_BINARY_DIR}/selfdoc-guide)
  add_custom_command(
    OUTPUT ${SELFDOC_GUIDE}
    COMMAND $<TARGET_FILE:selfdoc> build -o ${SELFDOC_GUIDE} --stub ${SELFDOC_STUB}
            --title "The selfdoc guide" ${SELFDOC_GUIDE_SECTIONS}
    DEPENDS selfdoc selfdoc_stubs ${SELFDOC_STUB} ${SELFDOC_GUIDE_TEXTS}
    WORKING_DIRECTORY ${SELFDOC_GUIDE_DIR}
    COMMENT "Building the guide document selfdoc-guide"
    VERBATIM)
  add_custom_target(selfdoc_guide ALL DEPENDS ${SELFDOC_GUIDE})
endif()
