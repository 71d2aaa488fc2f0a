# The browser build: the program as zelvora.js and zelvora.wasm, with the
# fonts it draws with, in a static page folder that any web server can
# serve from any path (build/web/zelvora), zipped beside it.

# The fonts, cut down to the characters of the program's own texts; the
# build fails if the Chinese face lacks one of them.
set(font_dir ${CMAKE_BINARY_DIR}/fonts)
set(fonts zelvora-cjk.ttf zelvora-sans.ttf zelvora-sans-bold.ttf)
list(TRANSFORM fonts PREPEND ${font_dir}/ OUTPUT_VARIABLE font_files)
file(GLOB text_sources CONFIGURE_DEPENDS
  ${PROJECT_SOURCE_DIR}/engine/*.cpp ${PROJECT_SOURCE_DIR}/ui/*.cpp
  ${PROJECT_SOURCE_DIR}/platform/*.cpp ${PROJECT_SOURCE_DIR}/resources/*.ui)
list(APPEND text_sources ${ZELVORA_VERSION_DIR}/UnitFormAbout.ui)
add_custom_command(OUTPUT ${font_files}
  COMMAND /usr/bin/python3 ${PROJECT_SOURCE_DIR}/tools/web-fonts.py
    ${font_dir} ${text_sources}
  DEPENDS ${PROJECT_SOURCE_DIR}/tools/web-fonts.py ${text_sources}
  COMMENT "Cutting the fonts down to the program's characters")
qt_add_resources(zelvora web_fonts PREFIX /fonts BASE ${font_dir}
  FILES ${font_files})

# What a program for the page links with beyond Qt's own options: the two
# runtime functions Qt's platform plugin calls from JavaScript, and room for
# the toolkit at start. No asyncify: the page's main thread runs no nested
# event loop (platform/FormModalWeb.cpp).
function(zelvora_web_program target)
  target_link_options(${target} PRIVATE
    -sENVIRONMENT=web
    -sEXPORTED_RUNTIME_METHODS=UTF16ToString,stringToUTF16
    -sINITIAL_MEMORY=50MB)
endfunction()

set(page ${CMAKE_BINARY_DIR}/zelvora)
set_target_properties(zelvora PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${page})
zelvora_web_program(zelvora)

set(page_files
  ${PROJECT_SOURCE_DIR}/dist/web/index.html
  ${PROJECT_SOURCE_DIR}/dist/web/page.js)
set(favicon ${PROJECT_SOURCE_DIR}/resources/icons/64x64/com.example.Zelvora.png)
set(zip ${CMAKE_BINARY_DIR}/Zelvora-${PROJECT_VERSION}-web.zip)
add_custom_command(OUTPUT ${zip}
  COMMAND ${CMAKE_COMMAND} -E copy ${page_files} ${page}
  COMMAND ${CMAKE_COMMAND} -E copy ${favicon} ${page}/favicon.png
  COMMAND ${CMAKE_COMMAND} -E rm -f ${zip}
  COMMAND ${CMAKE_COMMAND} -E tar cf ${zip} --format=zip --
    zelvora/index.html zelvora/page.js zelvora/favicon.png
    zelvora/zelvora.js zelvora/zelvora.wasm
  WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
  DEPENDS zelvora ${page_files} ${favicon}
  COMMENT "The page in ${page} and ${zip}")
add_custom_target(web_page ALL DEPENDS ${zip})
