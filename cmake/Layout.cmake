# The windows' layouts, Qt Designer files, made into code of our own
# components at build time, as uic does for Qt's widgets:
#
#   zelvora_layout(TARGET <target> UI <file.ui>...)
#
# makes layout_<name>.h from each <name>.ui with tools/layout.py, in
# layout/ of the current build folder, which goes on the target's include
# path (PUBLIC: a window's header may hold its layout's class), and adds it
# to the target's sources. Each header is also a target of its own,
# layout_<name>, that builds it alone. A layout the tool does not understand
# stops the build with FILE:LINE: error: and what it is; the header it had
# made before stays as it was, so the next build stops again.
#
# The tool runs from the top of the source tree, and a layout inside it is
# named from there (resources/UFormMain.ui), as a developer reads it; one
# elsewhere, by its full path.

cmake_path(SET ZELVORA_LAYOUT_TOOL NORMALIZE
  "${CMAKE_CURRENT_LIST_DIR}/../tools/layout.py")

function(zelvora_layout)
  cmake_parse_arguments(PARSE_ARGV 0 arg "" "TARGET" "UI")
  if(NOT arg_TARGET OR NOT arg_UI OR arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR
      "usage: zelvora_layout(TARGET <target> UI <file.ui>...)")
  endif()
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/layout)
  foreach(ui IN LISTS arg_UI)
    cmake_path(ABSOLUTE_PATH ui BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}
      NORMALIZE)
    cmake_path(GET ui STEM LAST_ONLY name)
    set(shown ${ui})
    cmake_path(IS_PREFIX PROJECT_SOURCE_DIR ${ui} NORMALIZE in_tree)
    if(in_tree)
      cmake_path(RELATIVE_PATH shown BASE_DIRECTORY ${PROJECT_SOURCE_DIR})
    endif()
    set(header ${dir}/layout_${name}.h)
    add_custom_command(OUTPUT ${header}
      COMMAND ${ZELVORA_PYTHON3} ${ZELVORA_LAYOUT_TOOL} ${shown} ${header}
      DEPENDS ${ui} ${ZELVORA_LAYOUT_TOOL}
      WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
      COMMENT "Making layout_${name}.h from ${shown}"
      VERBATIM)
    # Our own code: nothing for moc or uic.
    set_source_files_properties(${header} PROPERTIES SKIP_AUTOGEN ON)
    add_custom_target(layout_${name} DEPENDS ${header})
    add_dependencies(${arg_TARGET} layout_${name})
    target_sources(${arg_TARGET} PRIVATE ${header})
  endforeach()
  target_include_directories(${arg_TARGET} PUBLIC ${dir})
endfunction()
