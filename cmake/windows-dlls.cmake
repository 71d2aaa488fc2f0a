# Copies into a portable folder every DLL that its program and plugins load,
# with CMake's own walk of the PE import tables (objdump), and stops with the
# DLL's name when one is neither found nor part of Windows.
#
# cmake -DSTAGE=<folder> -DDIRECTORIES=<dir;dir;…> -DOBJDUMP=<objdump>
#       -DSYSROOT_LIB=<the MinGW sysroot's lib> -P windows-dlls.cmake
#   STAGE holds zelvora.exe and its plugins in sub-folders; the DLLs go
#   beside zelvora.exe. DIRECTORIES are searched in order (Qt's bin/, the
#   MinGW runtime); a DLL found in none of them is taken for the system's
#   only when Windows itself has it: an API set (api-ms-…, ext-ms-…) or a
#   DLL that the sysroot has an import library for (libuser32.a…).
cmake_minimum_required(VERSION 3.25)
foreach(var STAGE DIRECTORIES OBJDUMP SYSROOT_LIB)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "windows-dlls: ${var} is not set")
  endif()
endforeach()

# The walk lower-cases every imported name (Windows looks DLLs up without
# regard to case), while this system's file names keep theirs: it searches
# one folder of lower-case links instead, the first DLL of a name winning.
set(links ${STAGE}.dll-links)
file(REMOVE_RECURSE ${links})
file(MAKE_DIRECTORY ${links})
foreach(dir IN LISTS DIRECTORIES)
  file(GLOB dlls LIST_DIRECTORIES false ${dir}/*.dll ${dir}/*.DLL)
  foreach(dll IN LISTS dlls)
    get_filename_component(name ${dll} NAME)
    string(TOLOWER ${name} lower)
    if(NOT EXISTS ${links}/${lower})
      file(CREATE_LINK ${dll} ${links}/${lower} SYMBOLIC)
    endif()
  endforeach()
endforeach()

file(GLOB_RECURSE modules ${STAGE}/*/*.dll)
set(CMAKE_GET_RUNTIME_DEPENDENCIES_PLATFORM windows+pe)
set(CMAKE_GET_RUNTIME_DEPENDENCIES_TOOL objdump)
set(CMAKE_GET_RUNTIME_DEPENDENCIES_COMMAND ${OBJDUMP})
file(GET_RUNTIME_DEPENDENCIES
  EXECUTABLES ${STAGE}/zelvora.exe
  MODULES ${modules}
  DIRECTORIES ${links}
  RESOLVED_DEPENDENCIES_VAR resolved
  UNRESOLVED_DEPENDENCIES_VAR unresolved)

set(missing)
foreach(dll IN LISTS unresolved)
  string(REGEX REPLACE "\\.dll$" "" base ${dll})
  if(NOT dll MATCHES "^(api|ext)-ms-" AND NOT EXISTS ${SYSROOT_LIB}/lib${base}.a)
    list(APPEND missing ${dll})
  endif()
endforeach()
if(missing)
  list(JOIN missing ", " names)
  list(JOIN DIRECTORIES ", " where)
  file(REMOVE_RECURSE ${links})
  message(FATAL_ERROR "windows-dlls: ${names}: needed by the program or its "
    "plugins, found in none of ${where}, and not a DLL of Windows")
endif()

set(copied)
foreach(link IN LISTS resolved)
  file(REAL_PATH ${link} dll)
  file(COPY ${dll} DESTINATION ${STAGE})
  get_filename_component(name ${dll} NAME)
  list(APPEND copied ${name})
endforeach()
file(REMOVE_RECURSE ${links})
list(JOIN copied " " copied)
list(JOIN unresolved " " unresolved)
message(STATUS "windows-dlls: copied ${copied}; Windows' own: ${unresolved}")
