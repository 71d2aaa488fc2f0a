# The private X server (XSession.h) as a library of its own: the end-to-end
# tests and the window bench both start theirs with it.
if(TARGET xsession)
  return()
endif()
add_library(xsession STATIC
  ${CMAKE_CURRENT_LIST_DIR}/XSession.h
  ${CMAKE_CURRENT_LIST_DIR}/XSession.cpp)
target_compile_definitions(xsession PRIVATE
  ZELVORA_ASAN_SUPP="${CMAKE_CURRENT_LIST_DIR}/asan.supp"
  ZELVORA_LSAN_SUPP="${CMAKE_CURRENT_LIST_DIR}/lsan.supp")
target_include_directories(xsession PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(xsession PUBLIC Qt6::Gui)
