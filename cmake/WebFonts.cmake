# The browser build's fonts, cut down to the characters of the program's own
# texts: the string literals of every source file and header the program is
# built from and the strings of its layouts. The build fails if the Chinese
# face lacks one of them. tools/web-fonts.py names the files; they become
# the program's FONT resources (resources/CMakeLists.txt includes this), and
# the program loads every one there is (platform/web/EmbeddedFonts.cpp).
# Sets font_dir, fonts (the files' names) and font_files (their paths).
set(font_dir ${CMAKE_BINARY_DIR}/fonts)
execute_process(COMMAND /usr/bin/python3 ${PROJECT_SOURCE_DIR}/tools/web-fonts.py --list
  OUTPUT_VARIABLE fonts OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
string(REPLACE "\n" ";" fonts "${fonts}")
list(TRANSFORM fonts PREPEND ${font_dir}/ OUTPUT_VARIABLE font_files)
file(GLOB_RECURSE text_sources CONFIGURE_DEPENDS
  ${PROJECT_SOURCE_DIR}/engine/*.cpp ${PROJECT_SOURCE_DIR}/engine/*.h
  ${PROJECT_SOURCE_DIR}/ui/*.cpp ${PROJECT_SOURCE_DIR}/ui/*.h
  ${PROJECT_SOURCE_DIR}/platform/*.cpp ${PROJECT_SOURCE_DIR}/platform/*.h
  ${PROJECT_SOURCE_DIR}/resources/*.ui)
list(APPEND text_sources ${PROJECT_SOURCE_DIR}/main.cpp
  ${ZELVORA_VERSION_DIR}/UnitFormAbout.ui)
add_custom_command(OUTPUT ${font_files}
  COMMAND /usr/bin/python3 ${PROJECT_SOURCE_DIR}/tools/web-fonts.py
    ${font_dir} ${text_sources}
  DEPENDS ${PROJECT_SOURCE_DIR}/tools/web-fonts.py ${text_sources}
  COMMENT "Cutting the fonts down to the program's characters")
