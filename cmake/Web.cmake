# The browser build: the program as zelvora.js and zelvora.wasm, in a
# static page folder that any web server can serve from any path
# (build/web/zelvora), zipped beside it. The fonts it draws with are among
# its resources, cut down by cmake/WebFonts.cmake (which also sets font_dir
# and font_files for the browser bench's bare page).

# What a program for the page links with beyond Qt's own options: the two
# runtime functions Qt's platform plugin calls from JavaScript, abort() (the
# program's own end on a fatal error, for the browser's console and the
# page's tests), and room for the toolkit at start. No asyncify: the page's
# main thread runs no nested event loop (platform/web/FormModal.cpp).
# Exception catching on, as the program's code is compiled for it: Qt, built
# without exceptions, adds DISABLE_EXCEPTION_CATCHING=1 to its own link
# options, and emcc takes the last setting, so this one goes among the
# libraries, which come after every option on the link line.
function(zelvora_web_program target)
  target_link_options(${target} PRIVATE
    -sENVIRONMENT=web
    -sEXPORTED_RUNTIME_METHODS=UTF16ToString,stringToUTF16,abort
    -sINITIAL_MEMORY=50MB)
  target_link_libraries(${target} PRIVATE -sDISABLE_EXCEPTION_CATCHING=0)
endfunction()

set(page ${CMAKE_BINARY_DIR}/zelvora)
set_target_properties(zelvora PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${page})
zelvora_web_program(zelvora)

# The page: its own files (dist/web/) finished by tools/web-page.py, which
# draws the home-screen icons, names the build, and writes the Brotli and
# gzip copies beside the program and the scripts.
set(page_sources index.html page.js sw.js manifest.webmanifest)
list(TRANSFORM page_sources PREPEND ${PROJECT_SOURCE_DIR}/dist/web/)
set(favicon ${PROJECT_SOURCE_DIR}/resources/icons/64x64/com.example.Zelvora.png)
set(page_files index.html page.js sw.js manifest.webmanifest favicon.png
  icon-192.png icon-512.png zelvora.js zelvora.wasm)
foreach(name zelvora.wasm zelvora.js page.js sw.js)
  list(APPEND page_files ${name}.br ${name}.gz)
endforeach()
list(TRANSFORM page_files PREPEND zelvora/ OUTPUT_VARIABLE zip_members)
set(zip ${CMAKE_BINARY_DIR}/Zelvora-${PROJECT_VERSION}-web.zip)
add_custom_command(OUTPUT ${zip}
  COMMAND ${CMAKE_COMMAND} -E copy ${favicon} ${page}/favicon.png
  COMMAND /usr/bin/python3 ${PROJECT_SOURCE_DIR}/tools/web-page.py
    ${PROJECT_SOURCE_DIR}/dist/web ${page}
  COMMAND ${CMAKE_COMMAND} -E rm -f ${zip}
  COMMAND ${CMAKE_COMMAND} -E tar cf ${zip} --format=zip -- ${zip_members}
  WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
  DEPENDS zelvora ${page_sources} ${favicon}
    ${PROJECT_SOURCE_DIR}/tools/web-page.py ${PROJECT_SOURCE_DIR}/tools/mkart.py
  COMMENT "The page in ${page} and ${zip}")
add_custom_target(web_page ALL DEPENDS ${zip})

# A program for the page's tests that throws, in the game's place.
include(${PROJECT_SOURCE_DIR}/tests/web/throwing.cmake)
