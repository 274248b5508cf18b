# Warnings, floating-point contract, ccache, unity builds and the linker,
# shared by every target.
add_compile_options(-Wall -Wextra -ffp-contract=off)
# A dropped [[nodiscard]] result is a fault here: an event subscription that
# is not kept ends at once, and its subscriber never hears an event.
add_compile_options(-Werror=unused-result)

# Unity builds: a library's units are compiled a batch at a time as one
# translation unit, which parses Qt's and the standard headers once a batch
# instead of once a file. The batch stays small enough that a compiler error
# still points at a short list of files. File-local names must therefore be
# unique within a library (give helpers names of their own unit).
option(TRV_UNITY_BUILD "Compile each library's units in batches (unity build)" ON)
set(TRV_UNITY_BATCH_SIZE 8 CACHE STRING "Source files per unity batch")
set(CMAKE_UNITY_BUILD ${TRV_UNITY_BUILD})
set(CMAKE_UNITY_BUILD_BATCH_SIZE ${TRV_UNITY_BATCH_SIZE})
if(TRV_UNITY_BUILD AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  # GCC takes a unit included into a batch for a header and warns about every
  # test fixture in an anonymous namespace; in a unit of its own that is fine.
  add_compile_options(-Wno-subobject-linkage)
endif()

# A faster linker where the toolchain takes it: mold, else lld. Linking the
# test programs against the large libraries is a good part of a build.
set(TRV_LINKER "auto" CACHE STRING "Linker for -fuse-ld= (auto: mold, lld, or the default)")
if(TRV_LINKER STREQUAL "auto")
  find_program(TRV_MOLD mold)
  find_program(TRV_LLD NAMES ld.lld ld.lld-14)
  if(TRV_MOLD AND (CMAKE_CXX_COMPILER_ID STREQUAL "Clang" OR CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 12.1))
    set(_trv_linker mold)
  elseif(TRV_LLD)
    set(_trv_linker lld)
  endif()
elseif(NOT TRV_LINKER STREQUAL "default")
  set(_trv_linker ${TRV_LINKER})
endif()
if(_trv_linker)
  add_link_options(-fuse-ld=${_trv_linker})
  message(STATUS "Linking with ${_trv_linker}")
endif()

find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
  # The project's builds keep their objects in a cache folder of their own
  # (outside the source tree, so a fresh clone reuses it), with a size limit
  # of their own: the user's own ccache folder and settings stay untouched.
  # base_dir at the source root makes paths relative, so a clone in another
  # folder (CI) hits the objects compiled here. The sloppiness settings let
  # ccache cache units built with precompiled headers.
  if(DEFINED ENV{XDG_CACHE_HOME} AND NOT "$ENV{XDG_CACHE_HOME}" STREQUAL "")
    set(_trv_cache_home "$ENV{XDG_CACHE_HOME}")
  else()
    set(_trv_cache_home "$ENV{HOME}/.cache")
  endif()
  set(TRV_CCACHE_DIR "${_trv_cache_home}/forecastdesk-ccache" CACHE PATH "The project's compiler-cache folder")
  set(TRV_CCACHE_MAXSIZE "12G" CACHE STRING "Size limit of the project's compiler cache")
  set(_ccache_env
      CCACHE_DIR=${TRV_CCACHE_DIR}
      CCACHE_MAXSIZE=${TRV_CCACHE_MAXSIZE}
      CCACHE_BASEDIR=${CMAKE_SOURCE_DIR}
      CCACHE_NOHASHDIR=true
      CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime)
  set(CMAKE_CXX_COMPILER_LAUNCHER ${CMAKE_COMMAND} -E env ${_ccache_env} ${CCACHE_PROGRAM})
endif()

# Sanitizer builds (tools/run-sanitizers.sh): TRV_SANITIZE takes the list that
# -fsanitize= takes, e.g. "address,undefined" or "thread". Every finding stops
# the program, so a test that triggers one fails.
set(TRV_SANITIZE "" CACHE STRING "Sanitizers to build with (-fsanitize= list), empty for none")
if(TRV_SANITIZE)
  add_compile_options(-fsanitize=${TRV_SANITIZE} -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=${TRV_SANITIZE})
endif()

# The fuzz targets need coverage feedback from every library they call.
if(TRV_BUILD_FUZZERS)
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()
