# The Windows packages end to end under Wine (Wine.h): built for this
# machine with the Linux tests, run by `make windows-test` (not by ctest,
# since they need the Windows build's zip and installer).
if(NOT TARGET e2e_driver)
  return()
endif()
add_executable(windows_e2e_tests ${ZELVORA_TOOL_ALL}
  ${CMAKE_CURRENT_LIST_DIR}/Wine.h
  ${CMAKE_CURRENT_LIST_DIR}/Wine.cpp
  ${CMAKE_CURRENT_LIST_DIR}/test_windows_packages.cpp)
target_link_libraries(windows_e2e_tests PRIVATE e2e_driver GTest::gtest)
# The installer's entry in Apps & features names project(VERSION).
target_compile_definitions(windows_e2e_tests PRIVATE
  ZELVORA_VERSION="${PROJECT_VERSION}")
