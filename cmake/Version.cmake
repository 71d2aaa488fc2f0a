# The version is project(VERSION) alone. Every file that shows it is made
# from a template into ${ZELVORA_VERSION_DIR}, whatever system the build is
# for, so that one configure shows them all:
#   UnitFormAbout.ui                  the About dialog's caption
#   zelvora.rc, zelvora.manifest      Windows' version resource and manifest
#   com.example.Zelvora.metainfo.xml  the AppStream release
#   version.nsh                       the installer's defines
#   version                           the version alone, for the scripts
# The package names take PROJECT_VERSION directly (Install.cmake, Web.cmake,
# tools/windows-package.sh reads `version`).
set(ZELVORA_VERSION_DIR ${PROJECT_BINARY_DIR}/version)

# Windows wants four numbers; the parts project() was not given are 0.
set(parts)
foreach(part MAJOR MINOR PATCH TWEAK)
  if(PROJECT_VERSION_${part} STREQUAL "")
    list(APPEND parts 0)
  else()
    list(APPEND parts ${PROJECT_VERSION_${part}})
  endif()
endforeach()
list(JOIN parts "." ZELVORA_VERSION_QUAD)
list(JOIN parts "," ZELVORA_VERSION_COMMAS)

# The release's date: the day of SOURCE_DATE_EPOCH when it is set (make dist
# sets it to the commit's time), else today, in UTC.
string(TIMESTAMP ZELVORA_RELEASE_DATE "%Y-%m-%d" UTC)

foreach(template
    resources/UnitFormAbout.ui.in
    resources/zelvora.rc.in
    resources/zelvora.manifest.in
    dist/linux/com.example.Zelvora.metainfo.xml.in
    dist/windows/version.nsh.in)
  get_filename_component(name ${template} NAME_WLE)
  configure_file(${template} ${ZELVORA_VERSION_DIR}/${name} @ONLY)
endforeach()
file(CONFIGURE OUTPUT ${ZELVORA_VERSION_DIR}/version
  CONTENT "${PROJECT_VERSION}\n")
# The resource script names the icon beside itself.
configure_file(resources/zelvora-windows.ico
  ${ZELVORA_VERSION_DIR}/zelvora-windows.ico COPYONLY)
