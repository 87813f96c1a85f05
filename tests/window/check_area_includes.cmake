# Fails when a file of one of the window's areas includes a header of another area. An
# area reaches the rest of the window only through core/ (the window, its shared context
# and constants) and common/ (building blocks several areas show); anything else it needs
# goes through its host interface.
#
# Run as: cmake -DWINDOW_DIR=<src/window> -P check_area_includes.cmake

cmake_minimum_required(VERSION 3.25)

if(NOT IS_DIRECTORY "${WINDOW_DIR}")
  message(FATAL_ERROR "WINDOW_DIR is not a folder: ${WINDOW_DIR}")
endif()

set(_shared core common icons)
file(GLOB _entries RELATIVE "${WINDOW_DIR}" "${WINDOW_DIR}/*")
set(_areas)
foreach(_entry IN LISTS _entries)
  if(IS_DIRECTORY "${WINDOW_DIR}/${_entry}" AND NOT _entry IN_LIST _shared)
    list(APPEND _areas "${_entry}")
  endif()
endforeach()

set(_reaches 0)
set(_files_checked 0)
foreach(_area IN LISTS _areas)
  file(GLOB_RECURSE _files "${WINDOW_DIR}/${_area}/*.h" "${WINDOW_DIR}/${_area}/*.cpp")
  set(_included)
  foreach(_file IN LISTS _files)
    math(EXPR _files_checked "${_files_checked} + 1")
    file(STRINGS "${_file}" _lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]window/")
    foreach(_line IN LISTS _lines)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[\"<]window/([^/\">]+)/.*$" "\\1" _target "${_line}")
      if(_target STREQUAL _line)
        continue()
      endif()
      if(NOT _target STREQUAL _area AND NOT _target IN_LIST _shared)
        file(RELATIVE_PATH _shown "${WINDOW_DIR}" "${_file}")
        string(STRIP "${_line}" _line)
        message("${_shown}: reaches into ${_target}/: ${_line}")
        math(EXPR _reaches "${_reaches} + 1")
      endif()
      list(APPEND _included "${_target}")
    endforeach()
  endforeach()
  list(REMOVE_DUPLICATES _included)
  list(SORT _included)
  string(REPLACE ";" " " _included "${_included}")
  message("${_area}: includes from ${_included}")
endforeach()

if(_files_checked EQUAL 0)
  message(FATAL_ERROR "No area files found under ${WINDOW_DIR}")
endif()
if(_reaches GREATER 0)
  message(FATAL_ERROR "${_reaches} include(s) reach into another area of the window")
endif()
message("${_files_checked} files of the window's areas include no other area's header")
