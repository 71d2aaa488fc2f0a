# The game window's menu bar for the bare baselines (GameMenus.h), taken
# from the game's own layout each time it changes, so that a baseline pays
# for the same menus as the game and cannot drift from them: the layout's
# menu bar, with the actions it shows, is cut out into a layout of its own
# (GameMenus.ui in this build folder, with the menu bar at its top), which
# uic makes into Ui::GameMenus.
set(game_layout ${PROJECT_SOURCE_DIR}/resources/UFormMain.ui)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${game_layout})
file(READ ${game_layout} layout)
# The menu bar runs to the first closing tag at its own depth (a layout
# indents one space a level), and the actions stand together.
string(FIND "${layout}" "\n  <widget class=\"QMenuBar\"" begin)
string(REGEX MATCH "\n  <action .*\n  </action>" actions "${layout}")
if(begin EQUAL -1 OR NOT actions)
  message(FATAL_ERROR "${game_layout}: no menu bar and actions at the "
    "window's own depth, where bench/GameMenus.cmake looks for them")
endif()
string(SUBSTRING "${layout}" ${begin} -1 menubar)
string(FIND "${menubar}" "\n  </widget>" end)
string(SUBSTRING "${menubar}" 0 ${end} menubar)
set(game_menus_ui ${CMAKE_CURRENT_BINARY_DIR}/GameMenus.ui)
file(CONFIGURE OUTPUT ${game_menus_ui} CONTENT [[
<?xml version="1.0" encoding="UTF-8"?>
<ui version="4.0">
 <class>GameMenus</class>@menubar@@actions@
 </widget>
</ui>
]] @ONLY)

# Gives target the header ui_GameMenus.h.
function(zelvora_game_menus target)
  qt_wrap_ui(header ${game_menus_ui})
  target_sources(${target} PRIVATE ${header})
  target_include_directories(${target} PRIVATE ${CMAKE_CURRENT_BINARY_DIR})
endfunction()
