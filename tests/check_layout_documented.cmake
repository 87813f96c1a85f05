# Fails when the layout the README and CONTRIBUTING give leaves out a folder of the
# sources: a layer under src/, an engine under src/analysis/ or an area under src/window/.
# The README's layout table names each in its row, CONTRIBUTING's folder layout each on a
# line of its own (or beside another, as "sequences/, statistics/").
#
# Run as: cmake -DSOURCE_DIR=<the repository> -P check_layout_documented.cmake

cmake_minimum_required(VERSION 3.25)

if(NOT IS_DIRECTORY "${SOURCE_DIR}/src")
  message(FATAL_ERROR "SOURCE_DIR holds no src folder: ${SOURCE_DIR}")
endif()

function(folders_of parent out)
  file(GLOB _entries RELATIVE "${parent}" "${parent}/*")
  set(_folders)
  foreach(_entry IN LISTS _entries)
    if(IS_DIRECTORY "${parent}/${_entry}")
      list(APPEND _folders "${_entry}")
    endif()
  endforeach()
  list(SORT _folders)
  set(${out} "${_folders}" PARENT_SCOPE)
endfunction()

# The lines of `file` from the one matching `first` up to, not including, the next one
# matching `next`.
function(lines_between file first next out)
  file(STRINGS "${file}" _lines)
  set(_inside FALSE)
  set(_kept)
  foreach(_line IN LISTS _lines)
    if(_inside AND _line MATCHES "${next}")
      break()
    endif()
    if(NOT _inside AND _line MATCHES "${first}")
      set(_inside TRUE)
    endif()
    if(_inside)
      string(APPEND _kept "${_line}\n")
    endif()
  endforeach()
  set(${out} "${_kept}" PARENT_SCOPE)
endfunction()

set(_missing 0)
function(expect text pattern where)
  if(NOT text MATCHES "${pattern}")
    message("${where}")
    math(EXPR _count "${_missing} + 1")
    set(_missing ${_count} PARENT_SCOPE)
  endif()
endfunction()

set(_readme "${SOURCE_DIR}/README.md")
set(_contributing "${SOURCE_DIR}/CONTRIBUTING.md")
lines_between("${_readme}" "^## Layout" "^## " _readme_layout)
lines_between("${_contributing}" "^## Folder layout" "^## " _contributing_layout)
# The README's row of the engines and of the window's areas.
string(REGEX MATCH "src/analysis/{[^}]*}" _readme_engines "${_readme_layout}")
string(REGEX MATCH "\\| `src/window/<area>` \\|[^\n]*" _readme_areas "${_readme_layout}")

folders_of("${SOURCE_DIR}/src" _layers)
foreach(_layer IN LISTS _layers)
  expect("${_readme_layout}" "`src/${_layer}[`/]" "README.md's layout table leaves out src/${_layer}")
  expect("${_contributing_layout}" "\nsrc/${_layer}/ " "CONTRIBUTING.md's folder layout leaves out src/${_layer}/")
endforeach()

foreach(_parent analysis window)
  lines_between("${_contributing}" "^src/${_parent}/ " "^src/|^```$" _block)
  folders_of("${SOURCE_DIR}/src/${_parent}" _folders)
  foreach(_folder IN LISTS _folders)
    if(_parent STREQUAL "analysis")
      expect("${_readme_engines}" "[{,]${_folder}[,}]" "README.md's layout table leaves out src/analysis/${_folder}")
    else()
      expect("${_readme_areas}" "`${_folder}`" "README.md's layout table leaves out src/window/${_folder}")
    endif()
    expect("${_block}" "[ \n]${_folder}/" "CONTRIBUTING.md's folder layout leaves out src/${_parent}/${_folder}/")
  endforeach()
endforeach()

if(_missing GREATER 0)
  message(FATAL_ERROR "${_missing} source folders are not in the layout")
endif()
