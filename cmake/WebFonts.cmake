# The page's fonts, as WOFF2, cut down to the characters of the texts that
# the program and the page show: the string literals of every source file
# and header the program is built from and of the toolkit's scripts, the
# strings of its layouts, and the page's own files (dist/web/). The build
# fails if a face lacks one of them. tools/web-fonts.py names the files;
# the page's stylesheet declares them and cmake/Web.cmake, which includes
# this, copies them into the page folder's fonts/. The program carries none
# of them: the browser draws its text. Sets font_dir, fonts (the files'
# names) and font_files (their paths), and the target web_fonts that makes
# them, for a build in another folder to depend on (the bench's pages).
set(font_dir ${CMAKE_BINARY_DIR}/fonts)
execute_process(COMMAND /usr/bin/python3 ${PROJECT_SOURCE_DIR}/tools/web-fonts.py --list
  OUTPUT_VARIABLE fonts OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
string(REPLACE "\n" ";" fonts "${fonts}")
list(TRANSFORM fonts PREPEND ${font_dir}/ OUTPUT_VARIABLE font_files)
file(GLOB_RECURSE text_sources CONFIGURE_DEPENDS
  ${PROJECT_SOURCE_DIR}/engine/*.cpp ${PROJECT_SOURCE_DIR}/engine/*.h
  ${PROJECT_SOURCE_DIR}/ui/*.cpp ${PROJECT_SOURCE_DIR}/ui/*.h
  ${PROJECT_SOURCE_DIR}/platform/*.cpp ${PROJECT_SOURCE_DIR}/platform/*.h
  ${PROJECT_SOURCE_DIR}/platform/*.js ${PROJECT_SOURCE_DIR}/resources/*.ui)
file(GLOB page_texts CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/dist/web/*.html
  ${PROJECT_SOURCE_DIR}/dist/web/*.js ${PROJECT_SOURCE_DIR}/dist/web/*.css)
list(APPEND text_sources ${PROJECT_SOURCE_DIR}/main.cpp
  ${ZELVORA_VERSION_DIR}/UnitFormAbout.ui ${page_texts})
add_custom_command(OUTPUT ${font_files}
  COMMAND /usr/bin/python3 ${PROJECT_SOURCE_DIR}/tools/web-fonts.py
    ${font_dir} ${text_sources}
  DEPENDS ${PROJECT_SOURCE_DIR}/tools/web-fonts.py ${text_sources}
  COMMENT "Cutting the fonts down to the program's and the page's characters")
add_custom_target(web_fonts ALL DEPENDS ${font_files})
