# The web build's page in a real Chromium (tests/web/*.test.mjs, run by
# `make web-test` with Node's test runner, not by ctest). The browser test
# reads the field in its screenshots with zelvora_field.
if(NOT TARGET field_reader)
  return()
endif()
add_executable(zelvora_field ${ZELVORA_TOOL_ALL}
  ${CMAKE_CURRENT_LIST_DIR}/field_main.cpp)
target_link_libraries(zelvora_field PRIVATE field_reader Qt6::Gui)
