# Helpers that give every library and test executable the same shape.
#
# Sources are collected from the library's folder (everything but tests/),
# so adding a unit means adding its .h/.cpp pair and nothing else.

set(TRV_QT_PCH
    <QtCore/QString>
    <QtCore/QStringList>
    <QtCore/QList>
    <QtCore/QHash>
    <QtCore/QVariant>
    <QtCore/QObject>
    <memory>
    <vector>
    <functional>
    <stdexcept>)

function(_trv_collect_sources dir out_sources out_include_dirs)
  file(GLOB_RECURSE _all CONFIGURE_DEPENDS
       ${dir}/*.cpp ${dir}/*.h)
  list(FILTER _all EXCLUDE REGEX "/tests/")
  set(_dirs "")
  foreach(_f IN LISTS _all)
    if(_f MATCHES "\\.h$")
      get_filename_component(_d ${_f} DIRECTORY)
      list(APPEND _dirs ${_d})
    endif()
  endforeach()
  list(REMOVE_DUPLICATES _dirs)
  list(APPEND _dirs ${dir})
  set(${out_sources} ${_all} PARENT_SCOPE)
  set(${out_include_dirs} ${_dirs} PARENT_SCOPE)
endfunction()

# trv_add_library(<target> [STATIC] PUBLIC_LINKS ... PRIVATE_LINKS ...)
# builds the library from the current source folder.
function(trv_add_library target)
  cmake_parse_arguments(ARG "STATIC" "" "PUBLIC_LINKS;PRIVATE_LINKS" ${ARGN})
  _trv_collect_sources(${CMAKE_CURRENT_SOURCE_DIR} _sources _include_dirs)
  list(FILTER _sources INCLUDE REGEX "\\.cpp$")
  if(NOT _sources)
    # A library whose units are still to come carries only its dependencies.
    add_library(${target} INTERFACE)
    target_link_libraries(${target} INTERFACE ${ARG_PUBLIC_LINKS})
    _trv_register_headers(${target} "" "${ARG_PUBLIC_LINKS}" _unused)
    return()
  endif()
  _trv_collect_sources(${CMAKE_CURRENT_SOURCE_DIR} _sources _include_dirs)
  set(_headers ${_sources})
  list(FILTER _headers INCLUDE REGEX "\\.h$")
  if(ARG_STATIC)
    add_library(${target} STATIC ${_sources})
  else()
    add_library(${target} SHARED ${_sources})
  endif()
  target_include_directories(${target} PUBLIC ${_include_dirs})
  target_link_libraries(${target} PUBLIC ${ARG_PUBLIC_LINKS} PRIVATE ${ARG_PRIVATE_LINKS})
  target_precompile_headers(${target} PRIVATE ${TRV_QT_PCH})
  install(TARGETS ${target} LIBRARY DESTINATION lib ARCHIVE DESTINATION lib)
  trv_add_header_check(${target} HEADERS ${_headers} LINKS ${ARG_PUBLIC_LINKS})
endfunction()

# Remembers the headers of <target> and of the libraries it links, for the
# libraries above it; <out> receives them all.
function(_trv_register_headers target headers links out)
  set(_all ${headers})
  foreach(_link IN LISTS links)
    get_property(_known GLOBAL PROPERTY TRV_HEADERS_${_link} SET)
    if(_known)
      get_property(_link_headers GLOBAL PROPERTY TRV_HEADERS_${_link})
      list(APPEND _all ${_link_headers})
    endif()
  endforeach()
  list(REMOVE_DUPLICATES _all)
  set_property(GLOBAL PROPERTY TRV_HEADERS_${target} ${_all})
  set(${out} ${_all} PARENT_SCOPE)
endfunction()

# trv_add_header_check(<target> HEADERS ... LINKS ...) builds <target>_headers,
# one translation unit that includes every header of <target> and of every
# library of the system below it, so that two headers which cannot be
# included together fail the normal build. The headers of each library are
# remembered for the libraries above it. TRV_HEADER_CHECKS=OFF leaves the
# check out (the sanitizer and fuzz builds: the release build makes it).
function(trv_add_header_check target)
  cmake_parse_arguments(ARG "" "" "HEADERS;LINKS" ${ARGN})
  _trv_register_headers(${target} "${ARG_HEADERS}" "${ARG_LINKS}" _all)
  if(NOT TRV_HEADER_CHECKS)
    return()
  endif()

  set(_names "")
  foreach(_h IN LISTS _all)
    get_filename_component(_name ${_h} NAME)
    list(APPEND _names ${_name})
  endforeach()
  list(SORT _names)
  set(_text "// Generated: every header of ${target} and of the libraries below it.\n")
  foreach(_name IN LISTS _names)
    string(APPEND _text "#include \"${_name}\"\n")
  endforeach()
  set(_tu ${CMAKE_BINARY_DIR}/header-check/${target}_headers.cpp)
  file(CONFIGURE OUTPUT ${_tu} CONTENT "${_text}" @ONLY)
  add_library(${target}_headers OBJECT ${_tu})
  target_link_libraries(${target}_headers PRIVATE ${target})
  set_target_properties(${target}_headers PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
endfunction()

# trv_add_tests(<library>) builds <library>_tests from tests/*.cpp and
# registers each GoogleTest case with CTest.
function(trv_add_tests library)
  if(NOT TRV_BUILD_TESTS)
    return()
  endif()
  # NAME <executable> names the test program (default <library>_tests); the
  # other arguments are more libraries to link.
  cmake_parse_arguments(ARG "" "NAME" "" ${ARGN})
  file(GLOB_RECURSE _tests CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.h)
  # tests/e2e/ holds programs that run in a real window, built on their own.
  list(FILTER _tests EXCLUDE REGEX "/tests/e2e/")
  if(NOT _tests)
    return()
  endif()
  set(_exe ${library}_tests)
  if(ARG_NAME)
    set(_exe ${ARG_NAME})
  endif()
  add_executable(${_exe} ${_tests})
  target_include_directories(${_exe} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/tests)
  target_link_libraries(${_exe} PRIVATE ${library} trvtestsupport ${ARG_UNPARSED_ARGUMENTS})
  target_precompile_headers(${_exe} PRIVATE ${TRV_QT_PCH} <gtest/gtest.h>)
  # Test code is compiled at -O1 in optimised builds: it drives the optimised
  # libraries, and -O2 over GoogleTest's templates costs nearly twice the
  # compile time for nothing the tests need.
  target_compile_options(${_exe} PRIVATE $<$<CONFIG:Release>:-O1>)
  # GoogleTest's EXPECT macros are an if/else inside, so GCC takes an
  # unbraced `if (c) EXPECT_...;` for an ambiguous else.
  target_compile_options(${_exe} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-dangling-else>)
  gtest_discover_tests(${_exe}
    DISCOVERY_MODE PRE_TEST
    NO_PRETTY_VALUES
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
               TIMEOUT 300
               LABELS ${_exe})
endfunction()
