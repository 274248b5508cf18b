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
    return()
  endif()
  _trv_collect_sources(${CMAKE_CURRENT_SOURCE_DIR} _sources _include_dirs)
  if(ARG_STATIC)
    add_library(${target} STATIC ${_sources})
  else()
    add_library(${target} SHARED ${_sources})
  endif()
  target_include_directories(${target} PUBLIC ${_include_dirs})
  target_link_libraries(${target} PUBLIC ${ARG_PUBLIC_LINKS} PRIVATE ${ARG_PRIVATE_LINKS})
  target_precompile_headers(${target} PRIVATE ${TRV_QT_PCH})
  install(TARGETS ${target} LIBRARY DESTINATION lib ARCHIVE DESTINATION lib)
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
  gtest_discover_tests(${_exe}
    DISCOVERY_MODE PRE_TEST
    NO_PRETTY_VALUES
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
               TIMEOUT 300)
endfunction()
