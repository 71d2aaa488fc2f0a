# The real windows as a native Wayland client under a private, headless
# Weston, read back from the compositor's screenshots (see wayland/Weston.h).
# A missing weston or Qt Wayland plugin fails these tests; it does not skip
# them.
if(NOT TARGET zelvora OR NOT TARGET e2e_driver)
  return()
endif()

add_library(wayland_driver STATIC
  ${CMAKE_CURRENT_LIST_DIR}/Weston.h
  ${CMAKE_CURRENT_LIST_DIR}/Weston.cpp)
target_include_directories(wayland_driver PUBLIC ${CMAKE_CURRENT_LIST_DIR})
# FieldReader: the field read cell by cell against the tile sheet.
target_link_libraries(wayland_driver PUBLIC e2e_driver Qt6::Gui)

# The windows driven from inside the test process.
add_executable(wayland_tests ${CMAKE_CURRENT_LIST_DIR}/test_wayland_window.cpp)
target_include_directories(wayland_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests)
target_link_libraries(wayland_tests PRIVATE wayland_driver ui resources
  GTest::gtest Qt6::Widgets Qt6::Test)
add_test(NAME wayland_tests COMMAND wayland_tests)
# In the sanitizer build: what Qt's Wayland plugin leaves behind at exit.
set_tests_properties(wayland_tests PROPERTIES ENVIRONMENT_MODIFICATION
  "LSAN_OPTIONS=string_append::suppressions=${CMAKE_CURRENT_LIST_DIR}/lsan.supp")

# The program's start-up with a remote control on standard input, for the
# tests below: the compositor takes no outside input.
add_executable(wayland_player ${CMAKE_CURRENT_LIST_DIR}/player_main.cpp)
target_link_libraries(wayland_player PRIVATE ui resources Qt6::Test)

# How the program ends under a compositor: Exit, the close button, the
# compositor going away, no compositor at all.
add_executable(wayland_program_tests
  ${CMAKE_CURRENT_LIST_DIR}/test_wayland_program.cpp)
target_compile_definitions(wayland_program_tests PRIVATE
  ZELVORA_BIN="$<TARGET_FILE:zelvora>"
  ZELVORA_PLAYER="$<TARGET_FILE:wayland_player>"
  ZELVORA_WAYLAND_LSAN_SUPP="${CMAKE_CURRENT_LIST_DIR}/lsan.supp")
target_link_libraries(wayland_program_tests PRIVATE wayland_driver
  GTest::gtest)
add_dependencies(wayland_program_tests zelvora wayland_player)
add_test(NAME wayland_program_tests COMMAND wayland_program_tests)
