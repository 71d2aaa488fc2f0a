# End to end: the real program in a real X server. The tests start their own
# Xvfb with openbox, drive the program with xdotool and read it back with
# xwininfo, xprop and screenshots (see e2e/Game.h and e2e/XSession.h).

# The field read cell by cell from a screenshot against the tile sheet: Qt
# Gui alone, for every test that reads pictures of the game (X11, Wayland,
# Windows under Wine, the browser's through zelvora_field).
add_library(field_reader STATIC
  ${CMAKE_CURRENT_LIST_DIR}/FieldReader.h
  ${CMAKE_CURRENT_LIST_DIR}/FieldReader.cpp)
target_compile_definitions(field_reader PRIVATE
  ZELVORA_TILES="${PROJECT_SOURCE_DIR}/resources/tiles.bmp")
target_include_directories(field_reader PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(field_reader PUBLIC Qt6::Gui)

if(NOT TARGET zelvora)
  return()
endif()

include(${CMAKE_CURRENT_LIST_DIR}/xsession.cmake)
add_library(e2e_driver STATIC
  ${CMAKE_CURRENT_LIST_DIR}/Game.h
  ${CMAKE_CURRENT_LIST_DIR}/Game.cpp)
target_compile_definitions(e2e_driver PRIVATE
  ZELVORA_BIN="$<TARGET_FILE:zelvora>")
target_link_libraries(e2e_driver PUBLIC xsession field_reader)
add_dependencies(e2e_driver zelvora)

add_executable(e2e_tests ${CMAKE_CURRENT_LIST_DIR}/test_program.cpp
  ${CMAKE_CURRENT_LIST_DIR}/test_about_e2e.cpp)
target_link_libraries(e2e_tests PRIVATE e2e_driver GTest::gtest)
target_compile_definitions(e2e_tests PRIVATE
  ZELVORA_BIN="$<TARGET_FILE:zelvora>")
add_test(NAME e2e_tests COMMAND e2e_tests)

# The picture in the README: tools/screenshot.sh runs this.
add_executable(zelvora_screenshot ${ZELVORA_TOOL_ALL}
  ${CMAKE_CURRENT_LIST_DIR}/screenshot_main.cpp)
target_link_libraries(zelvora_screenshot PRIVATE e2e_driver)
