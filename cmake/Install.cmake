# Installing and packaging: the program, its desktop entry, its icon in the
# hicolor theme and its AppStream metadata; a Debian package through CPack.
include(GNUInstallDirs)

install(TARGETS zelvora
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
  BUNDLE DESTINATION .)

if(UNIX AND NOT APPLE)
  set(app_id com.example.Zelvora)
  install(FILES dist/linux/${app_id}.desktop
    DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${ZELVORA_VERSION_DIR}/${app_id}.metainfo.xml
    DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
  foreach(size 32 64 128 256)
    install(FILES resources/icons/${size}x${size}/${app_id}.png
      DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
  endforeach()
endif()

set(CPACK_PACKAGE_NAME zelvora)
set(CPACK_PACKAGE_VENDOR "The Zelvora developers")
set(CPACK_PACKAGE_CONTACT "zelvora@example.com")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "A small falling-block puzzle game")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://www.example.com/zelvora/")
# Library dependencies come from the binary itself; the fonts it draws its
# Chinese texts and dialog with are named by hand.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
  "fonts-wqy-microhei | fonts-noto-cjk, fonts-liberation, fonts-dejavu-core")
# Qt's Wayland plugin lets the game run as a native Wayland client; without
# it Qt falls back on X11 (XWayland on a Wayland desktop).
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "A small falling-block puzzle game\n Steer falling pieces into a walled field; full rows vanish and score.\n The user interface is in Chinese.")
include(CPack)
