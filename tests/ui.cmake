# Window tests on the offscreen platform, through the real handlers.
zelvora_test(ui_tests
  ui/test_main_window.cpp
  ui/test_about.cpp
  ui/test_random_window.cpp)
target_link_libraries(ui_tests PRIVATE ui resources)

# End to end: the real program in a real X server.
include(e2e/e2e.cmake OPTIONAL)

# The field, menus and dialog at a device pixel ratio of 2.
zelvora_test(hidpi_tests ui/test_hidpi.cpp)
target_link_libraries(hidpi_tests PRIVATE ui resources)
set_tests_properties(hidpi_tests PROPERTIES
  ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QT_SCALE_FACTOR=2")
