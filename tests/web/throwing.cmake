# A program that throws from its key handler, for the page's tests
# (make web-test builds it; make web does not): built as the game is, with
# its fonts, into a folder of its own as zelvora.js and zelvora.wasm, so
# that the tests can serve it in the game's place.
add_executable(zelvora_throwing EXCLUDE_FROM_ALL
  ${CMAKE_CURRENT_LIST_DIR}/throwing_main.cpp)
target_link_libraries(zelvora_throwing PRIVATE platform resources)
set_target_properties(zelvora_throwing PROPERTIES OUTPUT_NAME zelvora
  RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/throwing)
zelvora_web_program(zelvora_throwing)
