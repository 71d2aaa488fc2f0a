# Installing and packaging: the program, its desktop entry, its icon in the
# hicolor theme, its AppStream metadata, its manual page, its copyright and
# changelog; a Debian package through CPack.
include(GNUInstallDirs)

# Who answers for the package: its Maintainer field and the changelog's
# signature.
set(ZELVORA_MAINTAINER "The Zelvora developers <zelvora@example.com>")

# A game goes where Debian puts games (/usr/games, /usr/local/games), which
# are on every user's PATH there, so the desktop entry and the metadata name
# the program by its bare name.
set(ZELVORA_INSTALL_GAMESDIR games CACHE STRING
  "Where the program is installed, relative to the prefix")

install(TARGETS zelvora
  RUNTIME DESTINATION ${ZELVORA_INSTALL_GAMESDIR}
  BUNDLE DESTINATION .)
# A stripped install (the package's, CPACK_STRIP_FILES) also drops the
# compilers' names and versions, as Debian's own packages do; the notes,
# the build id among them, stay.
if(UNIX AND NOT APPLE AND CMAKE_STRIP)
  install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
      execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment
        \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${ZELVORA_INSTALL_GAMESDIR}/$<TARGET_FILE_NAME:zelvora>\"
        COMMAND_ERROR_IS_FATAL ANY)
    endif()")
endif()

if(UNIX AND NOT APPLE)
  # Optimised builds are hardened as Debian hardens its own packages: the C
  # library's checked variants of the string and memory calls (which need
  # optimisation), and every symbol bound at start so that the relocations
  # are read-only while the game runs.
  foreach(target zelvora ui engine platform resources)
    if(TARGET ${target})
      target_compile_definitions(${target} PRIVATE
        $<$<CONFIG:Release>:_FORTIFY_SOURCE=2>)
    endif()
  endforeach()
  target_link_options(zelvora PRIVATE LINKER:-z,relro,-z,now)

  set(app_id com.example.Zelvora)
  install(FILES dist/linux/${app_id}.desktop
    DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${ZELVORA_VERSION_DIR}/${app_id}.metainfo.xml
    DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
  foreach(size 32 64 128 256)
    install(FILES resources/icons/${size}x${size}/${app_id}.png
      DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
  endforeach()

  # The changelog's entry and the manual page's date: the day of
  # SOURCE_DATE_EPOCH (make dist sets it to the commit's time), else of the
  # commit checked out, else of CMakeLists.txt's last change; never the time
  # of the build, so that two builds of one tree give the same files.
  set(doc_epoch "$ENV{SOURCE_DATE_EPOCH}")
  if(doc_epoch STREQUAL "")
    execute_process(COMMAND git -C ${PROJECT_SOURCE_DIR} log -1 --format=%ct
      OUTPUT_VARIABLE doc_epoch OUTPUT_STRIP_TRAILING_WHITESPACE
      RESULT_VARIABLE git_result ERROR_QUIET)
    if(NOT git_result EQUAL 0)
      set(doc_epoch "")
    endif()
  endif()
  if(doc_epoch STREQUAL "")
    file(TIMESTAMP ${PROJECT_SOURCE_DIR}/CMakeLists.txt doc_epoch "%s" UTC)
  endif()
  set(saved_epoch "$ENV{SOURCE_DATE_EPOCH}")
  set(ENV{SOURCE_DATE_EPOCH} ${doc_epoch})
  string(TIMESTAMP ZELVORA_DOC_DATE "%Y-%m-%d" UTC)
  string(TIMESTAMP ZELVORA_CHANGELOG_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
  set(ENV{SOURCE_DATE_EPOCH} "${saved_epoch}")

  # The manual page and the changelog, made with the version and compressed
  # as Debian wants them (gzip -9, no name or time in the header).
  set(doc_dir ${PROJECT_BINARY_DIR}/doc)
  configure_file(dist/linux/zelvora.6.in ${doc_dir}/zelvora.6 @ONLY)
  configure_file(dist/linux/changelog.in ${doc_dir}/changelog @ONLY)
  foreach(doc zelvora.6 changelog)
    execute_process(COMMAND gzip -9nc INPUT_FILE ${doc_dir}/${doc}
      OUTPUT_FILE ${doc_dir}/${doc}.gz COMMAND_ERROR_IS_FATAL ANY)
  endforeach()
  install(FILES ${doc_dir}/zelvora.6.gz
    DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
  install(FILES dist/linux/copyright ${doc_dir}/changelog.gz
    DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/zelvora)
endif()

set(CPACK_PACKAGE_NAME zelvora)
set(CPACK_PACKAGE_VENDOR "The Zelvora developers")
set(CPACK_PACKAGE_CONTACT "${ZELVORA_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${ZELVORA_MAINTAINER}")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://www.example.com/zelvora/")
# The program without its symbol table; its build id, a hash of the linked
# program, stays, the same for the same sources.
set(CPACK_STRIP_FILES ON)
# Library dependencies come from the binary itself; the fonts it draws its
# Chinese texts and dialog with are named by hand.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
  "fonts-wqy-microhei | fonts-noto-cjk, fonts-liberation, fonts-dejavu-core")
# Qt's Wayland plugin lets the game run as a native Wayland client; without
# it Qt falls back on X11 (XWayland on a Wayland desktop).
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland")
# The synopsis, then the body (CPack indents it; an empty line becomes " .").
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "falling-block puzzle game in a Chinese window")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION [=[
Zelvora drops pieces of three or four cells into a walled field of
14 by 18 cells. The arrow keys move, turn and drop them; every full row
vanishes and scores 15 points, and a new piece that lands on the heap
ends the game.

Its menus start, restart and pause a game, make the pieces fall faster or
slower and show a grid over the field. The menus, dialogs and messages are
in Chinese.]=])
include(CPack)
