# Helpers shared by every folder: one place decides warnings, Qt's strict
# macros and the rule that logic libraries never see Qt::Widgets.

option(VESTRA_WERROR "Treat warnings in our code as errors" OFF)

add_library(vestra_options INTERFACE)
add_library(vestra::options ALIAS vestra_options)
target_compile_features(vestra_options INTERFACE cxx_std_20)
target_compile_definitions(vestra_options INTERFACE
  QT_NO_CAST_FROM_ASCII QT_NO_CAST_TO_ASCII QT_NO_CAST_FROM_BYTEARRAY
  QT_NO_URL_CAST_FROM_STRING QT_USE_QSTRINGBUILDER QT_STRICT_ITERATORS)
target_compile_options(vestra_options INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wcast-align -Woverloaded-virtual
  $<$<BOOL:${VESTRA_WERROR}>:-Werror>)

set_property(GLOBAL PROPERTY VESTRA_LOGIC_LIBRARIES "")
set_property(GLOBAL PROPERTY VESTRA_UI_LIBRARIES "")

# vestra_logic_library(NAME SOURCES ... [LIBS ...]): a static library of
# behaviour that knows nothing of widgets; checked at the end of configuration.
function(vestra_logic_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_library(vestra_${name} STATIC ${ARG_SOURCES})
  add_library(vestra::${name} ALIAS vestra_${name})
  target_include_directories(vestra_${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(vestra_${name} PUBLIC vestra::options ${ARG_LIBS})
  set_property(GLOBAL APPEND PROPERTY VESTRA_LOGIC_LIBRARIES vestra_${name})
endfunction()

# vestra_ui_library(NAME SOURCES ... [LIBS ...]): forms; may use Qt::Widgets.
function(vestra_ui_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_library(vestra_${name} STATIC ${ARG_SOURCES})
  add_library(vestra::${name} ALIAS vestra_${name})
  target_include_directories(vestra_${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(vestra_${name} PUBLIC vestra::options Qt6::Widgets ${ARG_LIBS})
  set_property(GLOBAL APPEND PROPERTY VESTRA_UI_LIBRARIES vestra_${name})
endfunction()

# vestra_program(NAME SOURCES ... [LIBS ...] [COMPONENT NAME]): a program
# installed in bin/, with the suite (component "suite") unless named otherwise.
# Every program reads its command line through common's ProgramOptions.
function(vestra_program name)
  cmake_parse_arguments(ARG "" "COMPONENT" "SOURCES;LIBS" ${ARGN})
  if(NOT ARG_COMPONENT)
    set(ARG_COMPONENT suite)
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE vestra::options ${ARG_LIBS} vestra::common)
  install(TARGETS ${name} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT ${ARG_COMPONENT})
endfunction()

function(_vestra_collect_links target out_var)
  set(seen ${${out_var}})
  if(NOT TARGET ${target})
    return()
  endif()
  get_target_property(aliased ${target} ALIASED_TARGET)
  if(aliased)
    set(target ${aliased})
  endif()
  if(target IN_LIST seen)
    return()
  endif()
  list(APPEND seen ${target})
  get_target_property(links ${target} LINK_LIBRARIES)
  get_target_property(ilinks ${target} INTERFACE_LINK_LIBRARIES)
  foreach(dep IN LISTS links ilinks)
    if(dep AND NOT dep MATCHES "^\\$<" AND NOT dep MATCHES "-NOTFOUND$")
      _vestra_collect_links(${dep} seen)
    endif()
  endforeach()
  set(${out_var} ${seen} PARENT_SCOPE)
endfunction()

# Dependencies point from programs to logic: a logic library that reaches a
# form library (vestra_ui_library) or Qt::Widgets, directly or through another
# library, fails the configuration. So does the video path (decoding,
# presentation, live view and the station's logic) reaching playback or AVI
# export: it presents and records video, it never converts it.
function(vestra_check_logic_libraries)
  get_property(libs GLOBAL PROPERTY VESTRA_LOGIC_LIBRARIES)
  get_property(ui_libs GLOBAL PROPERTY VESTRA_UI_LIBRARIES)
  foreach(lib IN LISTS libs)
    set(reached "")
    _vestra_collect_links(${lib} reached)
    foreach(dep IN LISTS reached)
      if(dep IN_LIST ui_libs OR dep MATCHES "^Qt[0-9]*::Widgets$")
        message(FATAL_ERROR "${lib} is a logic library but links ${dep}")
      endif()
      if(lib MATCHES "^vestra_(decode|present|live|station.*)$"
         AND dep MATCHES "^vestra_(playback|avi_export)$")
        message(FATAL_ERROR "${lib} shows or records video but links ${dep}")
      endif()
    endforeach()
  endforeach()
endfunction()

# vestra_add_test_suite(NAME SOURCES ... [LIBS ...]): one GoogleTest
# executable, run with the offscreen platform so widget tests need no display.
function(vestra_add_test_suite name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE vestra::options vestra::test_support ${ARG_LIBS})
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT QT_QPA_PLATFORM=offscreen
    DISCOVERY_TIMEOUT 60)
endfunction()

# vestra_add_fuzzer(NAME SOURCES ... LIBS ... CORPUS DIR): with VESTRA_FUZZ a
# libFuzzer binary; otherwise a replay binary that ctest runs over the seed
# corpus, so every build at least proves the seeds pass.
function(vestra_add_fuzzer name)
  cmake_parse_arguments(ARG "" "CORPUS" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE vestra::options ${ARG_LIBS})
  if(VESTRA_FUZZ)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  else()
    target_sources(${name} PRIVATE ${PROJECT_SOURCE_DIR}/fuzz/replay_main.cpp)
    if(VESTRA_BUILD_TESTS AND ARG_CORPUS)
      add_test(NAME ${name}.seeds COMMAND ${name} ${ARG_CORPUS})
    endif()
  endif()
  set_property(GLOBAL APPEND PROPERTY VESTRA_FUZZERS ${name})
endfunction()

# Adds each named subfolder; a missing one fails the configuration.
function(vestra_add_subdirectories)
  foreach(folder IN LISTS ARGN)
    add_subdirectory(${folder})
  endforeach()
endfunction()
