# Window tests on the offscreen platform, through the real handlers.
zelvora_test(ui_tests
  ui/test_main_window.cpp
  ui/test_about.cpp
  ui/test_random_window.cpp)
target_link_libraries(ui_tests PRIVATE ui invariants resources)
# The About dialog shows project(VERSION).
target_compile_definitions(ui_tests PRIVATE ZELVORA_VERSION="${PROJECT_VERSION}")

# End to end: the real program in a real X server.
if(ZELVORA_LINUX_TESTS)
  include(e2e/e2e.cmake OPTIONAL)
endif()

# The field, menus and dialog at device pixel ratios of 1.5 and 2: three
# offscreen screens side by side, at 1, 1.5 and 2.
zelvora_test(hidpi_tests ui/test_hidpi.cpp)
target_link_libraries(hidpi_tests PRIVATE ui resources)
set_tests_properties(hidpi_tests PROPERTIES ENVIRONMENT
  "ZELVORA_TEST_DISPLAY=1;${QT_ENV}QPA_PLATFORM=offscreen:configfile=${CMAKE_CURRENT_LIST_DIR}/ui/three-screens.json;${QT_ENV}SCREEN_SCALE_FACTORS=1\\;1.5\\;2;${QT_WINDOWS_ENV}")
