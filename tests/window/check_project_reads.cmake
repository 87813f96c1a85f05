# Fails when the window or the start-up reads a project file other than through
# Main::read_project_file, the read the window runs on a thread of its own while it goes on
# painting and answering (the open's read, the recovery copies an open or start-up offers).
# A project of millions of lines takes a second or more to read: read on the interface
# thread, it freezes the window for as long.
#
# Run as: cmake -DSOURCE_DIR=<src> -P check_project_reads.cmake

cmake_minimum_required(VERSION 3.25)

get_filename_component(SOURCE_DIR "${SOURCE_DIR}" ABSOLUTE)
if(NOT IS_DIRECTORY "${SOURCE_DIR}/window")
  message(FATAL_ERROR "SOURCE_DIR holds no window/ folder: ${SOURCE_DIR}")
endif()

# The storage's reads of a whole project file, and the inspection and migration they run.
set(_reads "(^|[^_a-zA-Z0-9])(load_project|inspect_project|validate_project|migrate_project_copy)[ \t]*\\(")
# The one place they may be called: the body of read_project_file.
set(_allowed_file "window/project/main_window_project.cpp")
set(_allowed_line "    return storage::load_project(path, stoppable, rules);")

file(GLOB_RECURSE _files "${SOURCE_DIR}/window/*.cpp" "${SOURCE_DIR}/window/*.h" "${SOURCE_DIR}/entry/*.cpp"
     "${SOURCE_DIR}/entry/*.h")
set(_reached 0)
set(_allowed_found 0)
foreach(_file IN LISTS _files)
  file(RELATIVE_PATH _shown "${SOURCE_DIR}" "${_file}")
  file(STRINGS "${_file}" _lines)
  set(_number 0)
  foreach(_line IN LISTS _lines)
    math(EXPR _number "${_number} + 1")
    if(NOT _line MATCHES "${_reads}" OR _line MATCHES "^[ \t]*//")
      continue()
    endif()
    if(_shown STREQUAL _allowed_file AND _line STREQUAL _allowed_line)
      math(EXPR _allowed_found "${_allowed_found} + 1")
      continue()
    endif()
    string(STRIP "${_line}" _line)
    message("${_shown}:${_number}: reads a project file itself: ${_line}")
    math(EXPR _reached "${_reached} + 1")
  endforeach()
endforeach()

if(_reached GREATER 0)
  message(FATAL_ERROR "${_reached} read(s) of a project file bypass read_project_file")
endif()
if(NOT _allowed_found EQUAL 1)
  message(FATAL_ERROR "read_project_file's load was not found in ${_allowed_file}: update this check")
endif()
message("The window reads project files only through read_project_file")
