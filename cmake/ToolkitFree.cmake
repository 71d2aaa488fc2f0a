# engine/, ui/ and the files directly in platform/ stand on the platform's
# contracts alone: compiled once more here with no toolkit on the include
# path (every header of platform/ on its own too), so that an #include of
# Qt's fails the build at once, and read by tools/no-toolkit.py, which
# stops the build where they name a toolkit's type at all.
file(GLOB toolkit_free_sources CONFIGURE_DEPENDS
  ${PROJECT_SOURCE_DIR}/engine/*.cpp
  ${PROJECT_SOURCE_DIR}/ui/*.cpp
  ${PROJECT_SOURCE_DIR}/platform/*.cpp)
file(GLOB toolkit_free_headers CONFIGURE_DEPENDS
  ${PROJECT_SOURCE_DIR}/engine/*.h
  ${PROJECT_SOURCE_DIR}/ui/*.h
  ${PROJECT_SOURCE_DIR}/platform/*.h)

set(headers_source ${CMAKE_BINARY_DIR}/toolkit-free/headers.cpp)
set(includes "")
foreach(header IN LISTS toolkit_free_headers)
  string(APPEND includes "#include \"${header}\"\n")
endforeach()
file(CONFIGURE OUTPUT ${headers_source} CONTENT "${includes}")

add_library(toolkit_free OBJECT ${toolkit_free_sources} ${headers_source})
get_target_property(layouts ui ZELVORA_LAYOUT_DIR)
target_include_directories(toolkit_free PRIVATE ${PROJECT_SOURCE_DIR} ${layouts})
# The layouts' code is made by ui's own step.
add_dependencies(toolkit_free ui)

set(stamp ${CMAKE_BINARY_DIR}/toolkit-free/names.stamp)
add_custom_command(OUTPUT ${stamp}
  COMMAND ${ZELVORA_PYTHON3} ${PROJECT_SOURCE_DIR}/tools/no-toolkit.py
          ${stamp} ${toolkit_free_sources} ${toolkit_free_headers}
  DEPENDS ${PROJECT_SOURCE_DIR}/tools/no-toolkit.py ${toolkit_free_sources}
          ${toolkit_free_headers}
  COMMENT "Checking that engine/, ui/ and platform/ name no toolkit"
  VERBATIM)
add_custom_target(toolkit_free_names ALL DEPENDS ${stamp})
