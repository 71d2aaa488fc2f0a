# The real window in a real X server against bare Qt (bench_window.cpp;
# `make bench` runs it after bench_engine).
if(NOT TARGET zelvora)
  return()
endif()

# The probe presses keys through XTEST and sees the window change through
# DAMAGE.
find_package(PkgConfig REQUIRED)
pkg_check_modules(XCB_PROBE REQUIRED IMPORTED_TARGET xcb xcb-xtest xcb-damage)
include(${PROJECT_SOURCE_DIR}/tests/e2e/xsession.cmake)

# The baseline: Qt alone, none of the game's code.
add_executable(bench_bare bench_bare.cpp WindowProbe.h)
target_link_libraries(bench_bare PRIVATE Qt6::Widgets)
zelvora_game_menus(bench_bare)

add_executable(bench_window bench_window.cpp GameChild.h GameChild.cpp
                            KeyProbe.h KeyProbe.cpp WindowProbe.h)
target_link_libraries(bench_window PRIVATE ui resources xsession
                                           PkgConfig::XCB_PROBE)
add_dependencies(bench_window bench_bare)
