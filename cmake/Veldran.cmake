# Shared helpers for the project's libraries and tests.

# The warnings the project's own code is held to, and with VELDRAN_WARNINGS_AS_ERRORS
# (on by default) fails on. Code that moc, uic and rcc write is compiled without them,
# and other libraries' headers come in as system headers, which never warn.
set(VELDRAN_STRICT_WARNINGS -Wshadow -Wconversion -Wold-style-cast -Woverloaded-virtual)

# veldran_strict_options(<out-var>): the strict warnings as compile options.
function(veldran_strict_options out)
  set(_options ${VELDRAN_STRICT_WARNINGS})
  if(VELDRAN_WARNINGS_AS_ERRORS)
    list(APPEND _options -Werror)
  endif()
  set(${out} ${_options} PARENT_SCOPE)
endfunction()

# veldran_own_sources(<files...>)
# Gives the named source files the strict warnings. Call it in the folder that adds the
# target the files belong to.
function(veldran_own_sources)
  veldran_strict_options(_options)
  set(_files ${ARGN})
  list(FILTER _files INCLUDE REGEX "\\.cpp$")
  if(_files)
    set_property(SOURCE ${_files} APPEND PROPERTY COMPILE_OPTIONS ${_options})
  endif()
endfunction()

# veldran_precompile_headers(<target> <headers...>)
# Most of a translation unit's compile time here goes to parsing Qt's headers and the main
# window's declaration, the same in every file: compiling them once per target cuts it.
# The headers of the precompiled set are parsed only when it is compiled, so that compile
# gets the strict warnings our own headers are held to. Off with
# -DVELDRAN_PRECOMPILED_HEADERS=OFF, e.g. to check that every file includes what it uses.
function(veldran_precompile_headers target)
  if(NOT VELDRAN_PRECOMPILED_HEADERS)
    return()
  endif()
  target_precompile_headers(${target} PRIVATE ${ARGN})
  get_target_property(_binary_dir ${target} BINARY_DIR)
  veldran_strict_options(_options)
  set_source_files_properties(${_binary_dir}/CMakeFiles/${target}.dir/cmake_pch.hxx.cxx
    TARGET_DIRECTORY ${target} PROPERTIES COMPILE_OPTIONS "${_options}")
endfunction()

# veldran_unity_by_folder(<target> <sources...>)
# The window's files all include its large class declaration, and the widgets' files the
# same Qt headers, and they instantiate the same templates; compiled up to twenty files of
# one folder at a time they cost a third of the CPU time. Files of one folder must not define
# the same name in their unnamed namespaces (shared forms go to a header, e.g.
# window/core/window_display_forms.h).
# Code that moc writes is compiled apart and without the strict warnings.
function(veldran_unity_by_folder target)
  veldran_strict_options(_strict)
  target_compile_options(${target} PRIVATE ${_strict})
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
  set(_files ${ARGN})
  list(FILTER _files INCLUDE REGEX "\\.cpp$")
  list(SORT _files)
  set(_counts "")
  foreach(_file IN LISTS _files)
    file(RELATIVE_PATH _relative ${CMAKE_CURRENT_SOURCE_DIR} ${_file})
    get_filename_component(_folder ${_relative} DIRECTORY)
    string(MAKE_C_IDENTIFIER "f_${_folder}" _key)
    if(NOT DEFINED _count_${_key})
      set(_count_${_key} 0)
    endif()
    math(EXPR _chunk "${_count_${_key}} / 20")
    math(EXPR _count_${_key} "${_count_${_key}} + 1")
    set_source_files_properties(${_file} PROPERTIES UNITY_GROUP "${_key}_${_chunk}")
  endforeach()
  get_target_property(_autogen ${target} AUTOGEN_BUILD_DIR)
  set_source_files_properties(${_autogen}/mocs_compilation.cpp TARGET_DIRECTORY ${target} PROPERTIES
    COMPILE_OPTIONS "-Wno-shadow;-Wno-conversion;-Wno-old-style-cast;-Wno-overloaded-virtual;-Wno-error")
endfunction()

# veldran_library(NAME <target> [LIBS ...] [PCH <headers...>] [UNITY])
# Builds one static library from every .cpp/.h/.ui/.qrc in the calling folder and its
# engine subfolders, so a new file in a layer needs no edit here. PCH names the headers
# most of its files include (see veldran_precompile_headers).
function(veldran_library)
  cmake_parse_arguments(ARG "UNITY" "NAME" "LIBS;PCH" ${ARGN})
  file(GLOB_RECURSE _sources CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/*.h
    ${CMAKE_CURRENT_SOURCE_DIR}/*.ui
    ${CMAKE_CURRENT_SOURCE_DIR}/*.qrc)
  list(FILTER _sources EXCLUDE REGEX "/main\\.cpp$")
  if(NOT _sources)
    # A layer without code yet still links, so the layers above need no special case.
    add_library(${ARG_NAME} INTERFACE)
    target_include_directories(${ARG_NAME} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${ARG_NAME} INTERFACE ${ARG_LIBS})
    return()
  endif()
  add_library(${ARG_NAME} STATIC ${_sources})
  target_include_directories(${ARG_NAME} PUBLIC ${PROJECT_SOURCE_DIR}/src ${CMAKE_CURRENT_BINARY_DIR})
  target_link_libraries(${ARG_NAME} PUBLIC ${ARG_LIBS})
  set_target_properties(${ARG_NAME} PROPERTIES AUTOMOC ON AUTOUIC ON AUTORCC ON
    AUTOGEN_BUILD_DIR ${CMAKE_CURRENT_BINARY_DIR}/${ARG_NAME}_autogen)
  if(ARG_UNITY AND VELDRAN_UNITY_BUILD)
    veldran_unity_by_folder(${ARG_NAME} ${_sources})
  else()
    veldran_own_sources(${_sources})
  endif()
  if(_sources MATCHES "\\.ui(;|$)")
    # uic writes a form's header here; targets that include the form's header through this
    # library find it on their include path.
    target_include_directories(${ARG_NAME} SYSTEM PUBLIC ${CMAKE_CURRENT_BINARY_DIR}/${ARG_NAME}_autogen/include)
  endif()
  if(ARG_PCH)
    veldran_precompile_headers(${ARG_NAME} ${ARG_PCH})
  endif()
endfunction()

# veldran_prototype_icons(<target>)
# The flip tiles read their icon files at run time from icons/prototypes beside the
# program. Copies them there for an executable; targets of one folder share the copies.
set(VELDRAN_PROTOTYPE_ICONS_DIR ${PROJECT_SOURCE_DIR}/src/window/icons/prototypes)
function(veldran_prototype_icons target)
  get_directory_property(_copy_target VELDRAN_PROTOTYPE_ICONS_TARGET)
  if(NOT _copy_target)
    file(RELATIVE_PATH _folder ${PROJECT_BINARY_DIR} ${CMAKE_CURRENT_BINARY_DIR})
    string(MAKE_C_IDENTIFIER "veldran_prototype_icons_${_folder}" _copy_target)
    file(GLOB _icons CONFIGURE_DEPENDS ${VELDRAN_PROTOTYPE_ICONS_DIR}/*.png)
    set(_copies)
    foreach(_icon ${_icons})
      get_filename_component(_name ${_icon} NAME)
      set(_copy ${CMAKE_CURRENT_BINARY_DIR}/icons/prototypes/${_name})
      add_custom_command(OUTPUT ${_copy}
        COMMAND ${CMAKE_COMMAND} -E copy_if_different ${_icon} ${_copy}
        DEPENDS ${_icon} VERBATIM)
      list(APPEND _copies ${_copy})
    endforeach()
    add_custom_target(${_copy_target} DEPENDS ${_copies})
    set_directory_properties(PROPERTIES VELDRAN_PROTOTYPE_ICONS_TARGET ${_copy_target})
  endif()
  add_dependencies(${target} ${_copy_target})
endfunction()

# veldran_add_test(NAME <name> SOURCES <files...> LIBS <targets...> [PCH_FROM <target>])
# One Qt Test executable registered with ctest; it runs on the offscreen platform.
# PCH_FROM names a target whose precompiled headers it reuses.
# A test's own code drives the libraries and checks what they return; optimising it hard
# costs a sixth of its compile time and buys nothing, while the libraries it links keep
# the release flags.
set(VELDRAN_TEST_OPTIMISATION $<$<CONFIG:Release>:-O1>)

function(veldran_add_test)
  cmake_parse_arguments(ARG "" "NAME;PCH_FROM" "SOURCES;LIBS" ${ARGN})
  add_executable(${ARG_NAME} ${ARG_SOURCES})
  target_compile_options(${ARG_NAME} PRIVATE ${VELDRAN_TEST_OPTIMISATION})
  veldran_own_sources(${ARG_SOURCES})
  target_link_libraries(${ARG_NAME} PRIVATE veldran_test_support Qt5::Test ${ARG_LIBS})
  # A test declares its classes in its own source and includes "<source name>.moc". moc
  # needs no header for that, so it runs here without include paths: automoc would hand
  # it every include folder, and it would read some 800 headers per test (most of a
  # test's moc time, and a new moc of every test whenever a header changes).
  set(_moc_dir ${CMAKE_CURRENT_BINARY_DIR}/${ARG_NAME}_moc)
  foreach(_source ${ARG_SOURCES})
    get_filename_component(_source ${_source} ABSOLUTE)
    get_filename_component(_base ${_source} NAME_WE)
    add_custom_command(OUTPUT ${_moc_dir}/${_base}.moc
      COMMAND Qt5::moc -o ${_moc_dir}/${_base}.moc ${_source}
      DEPENDS ${_source} Qt5::moc
      COMMENT "moc ${_base}" VERBATIM)
    target_sources(${ARG_NAME} PRIVATE ${_moc_dir}/${_base}.moc)
  endforeach()
  target_include_directories(${ARG_NAME} PRIVATE ${_moc_dir})
  if(ARG_PCH_FROM)
    target_precompile_headers(${ARG_NAME} REUSE_FROM ${ARG_PCH_FROM})
  endif()
  if("veldran_window" IN_LIST ARG_LIBS OR "veldran_entry" IN_LIST ARG_LIBS)
    veldran_prototype_icons(${ARG_NAME})
  endif()
  add_test(NAME ${ARG_NAME} COMMAND ${ARG_NAME})
  set(_environment "QT_QPA_PLATFORM=offscreen;VELDRAN_TEST_FIXTURES=${PROJECT_SOURCE_DIR}/tests/fixtures")
  if(VELDRAN_SANITIZERS)
    # Qt's platform plugins keep a few allocations until exit; only the program's faults count.
    list(APPEND _environment "ASAN_OPTIONS=detect_leaks=0")
  endif()
  set_tests_properties(${ARG_NAME} PROPERTIES ENVIRONMENT "${_environment}" TIMEOUT 600)
endfunction()

# veldran_add_folder_tests(PREFIX <prefix> LIBS <targets...> [PCH <headers...> | PCH_FROM <prefix>])
# Every test_*.cpp in the calling folder, or in a sub-folder of it (one per area of a
# large library), becomes its own test executable; the folder's own helper headers stay
# at its top and are reachable from the sub-folders. With PCH, the
# tests share one precompiled set of QtTest and the named headers, compiled once in a
# target of its own (<prefix>_test_headers) with the tests' flags: a test needing other
# compile definitions or libraries than its folder's would not match it (-Winvalid-pch
# then fails the build), so such a folder goes without. PCH_FROM reuses the set of a
# folder added before, whose libraries this folder's LIBS must include.
function(veldran_add_folder_tests)
  cmake_parse_arguments(ARG "" "PREFIX;PCH_FROM" "LIBS;PCH" ${ARGN})
  set(_pch_host)
  if(ARG_PCH_FROM AND VELDRAN_PRECOMPILED_HEADERS)
    set(_pch_host ${ARG_PCH_FROM}_test_headers)
  elseif(ARG_PCH AND VELDRAN_PRECOMPILED_HEADERS)
    set(_pch_host ${ARG_PREFIX}_test_headers)
    set(_host_source ${CMAKE_CURRENT_BINARY_DIR}/${_pch_host}.cpp)
    file(CONFIGURE OUTPUT ${_host_source} CONTENT "// Compiles the precompiled headers the folder's tests share.\n")
    add_library(${_pch_host} OBJECT ${_host_source})
    target_link_libraries(${_pch_host} PRIVATE veldran_test_support Qt5::Test ${ARG_LIBS})
    target_compile_options(${_pch_host} PRIVATE ${VELDRAN_TEST_OPTIMISATION})
    veldran_precompile_headers(${_pch_host} ${ARG_PCH})
  endif()
  file(GLOB _tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/test_*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*/test_*.cpp)
  foreach(_t ${_tests})
    get_filename_component(_n ${_t} NAME_WE)
    string(REGEX REPLACE "^test_" "" _n ${_n})
    veldran_add_test(NAME ${ARG_PREFIX}_${_n} SOURCES ${_t} LIBS ${ARG_LIBS} PCH_FROM ${_pch_host})
    target_include_directories(${ARG_PREFIX}_${_n} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  endforeach()
endfunction()
