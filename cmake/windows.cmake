# The game's cross build for Windows: MinGW-w64 as in mingw64.cmake (which
# the Qt for Windows was built with), and that Qt, named by
# CMAKE_PREFIX_PATH. It lies outside the MinGW sysroot, so it becomes a
# root of its own for CMake's searches, which look only under the roots.
include(${CMAKE_CURRENT_LIST_DIR}/mingw64.cmake)
list(APPEND CMAKE_FIND_ROOT_PATH ${CMAKE_PREFIX_PATH})
