# The real window in a real X server against a bare Qt window
# (bench_window.cpp; `make bench` runs it after bench_engine).
if(NOT TARGET zelvora)
  return()
endif()

# The baseline: Qt alone, none of the game's code.
add_executable(bench_bare bench_bare.cpp WindowProbe.h)
target_link_libraries(bench_bare PRIVATE Qt6::Widgets)

add_executable(bench_window bench_window.cpp WindowProbe.h)
target_link_libraries(bench_window PRIVATE ui resources)
add_dependencies(bench_window bench_bare)
