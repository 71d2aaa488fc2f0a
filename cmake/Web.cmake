# The browser build: the program as zelvora.js and zelvora.wasm, in a
# static page folder that any web server can serve from any path
# (build/web/zelvora), zipped beside it, with the fonts the page draws with
# (cut down by cmake/WebFonts.cmake, which sets font_dir and font_files).

# What a program for the page links with:
#  - a module the page makes (createZelvora(config), dist/web/page.js), for
#    the browser alone, with no eval in it (the page's policy forbids it);
#  - emscripten's abort(), for the page's tests and the browser's console;
#  - a small memory that grows when it must: a desktop's game needs a few
#    MiB, a picture at a phone's pixel ratio (three or four device pixels
#    to the pixel) some more; a stack of 1 MiB, far more than the game's
#    deepest call needs;
#  - exception catching on, as the program's code is compiled for it.
# No asyncify: the page's main thread runs no nested event loop
# (platform/web/Form.cpp).
function(zelvora_web_program target)
  target_link_options(${target} PRIVATE
    -sENVIRONMENT=web
    -sMODULARIZE=1
    -sEXPORT_NAME=createZelvora
    -sDYNAMIC_EXECUTION=0
    -sEXPORTED_RUNTIME_METHODS=abort
    -sINITIAL_MEMORY=8MB
    -sALLOW_MEMORY_GROWTH=1
    -sTOTAL_STACK=1MB
    -sDISABLE_EXCEPTION_CATCHING=0)
endfunction()

set(page ${CMAKE_BINARY_DIR}/zelvora)
set_target_properties(zelvora PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${page})
zelvora_web_program(zelvora)

# The page: its own files (dist/web/) finished by tools/web-page.py, which
# draws the home-screen icons, names the build, and writes the Brotli and
# gzip copies beside the program and the scripts; and the fonts.
include(${PROJECT_SOURCE_DIR}/cmake/WebFonts.cmake)
set(page_sources index.html page.css page.js sw.js manifest.webmanifest)
list(TRANSFORM page_sources PREPEND ${PROJECT_SOURCE_DIR}/dist/web/)
set(favicon ${PROJECT_SOURCE_DIR}/resources/icons/64x64/com.example.Zelvora.png)
set(page_files index.html page.css page.js sw.js manifest.webmanifest
  favicon.png icon-192.png icon-512.png zelvora.js zelvora.wasm)
foreach(name zelvora.wasm zelvora.js page.js page.css sw.js)
  list(APPEND page_files ${name}.br ${name}.gz)
endforeach()
foreach(font IN LISTS fonts)
  list(APPEND page_files fonts/${font})
endforeach()
list(TRANSFORM page_files PREPEND zelvora/ OUTPUT_VARIABLE zip_members)
set(zip ${CMAKE_BINARY_DIR}/Zelvora-${PROJECT_VERSION}-web.zip)
add_custom_command(OUTPUT ${zip}
  COMMAND ${CMAKE_COMMAND} -E copy ${favicon} ${page}/favicon.png
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${page}/fonts
  COMMAND ${CMAKE_COMMAND} -E make_directory ${page}/fonts
  COMMAND ${CMAKE_COMMAND} -E copy ${font_files} ${page}/fonts
  COMMAND /usr/bin/python3 ${PROJECT_SOURCE_DIR}/tools/web-page.py
    ${PROJECT_SOURCE_DIR}/dist/web ${page}
  COMMAND ${CMAKE_COMMAND} -E rm -f ${zip}
  COMMAND ${CMAKE_COMMAND} -E tar cf ${zip} --format=zip -- ${zip_members}
  WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
  DEPENDS zelvora ${page_sources} ${favicon} ${font_files}
    ${PROJECT_SOURCE_DIR}/tools/web-page.py ${PROJECT_SOURCE_DIR}/tools/mkart.py
  COMMENT "The page in ${page} and ${zip}")
add_custom_target(web_page ALL DEPENDS ${zip})

# A program for the page's tests that throws, in the game's place.
include(${PROJECT_SOURCE_DIR}/tests/web/throwing.cmake)
