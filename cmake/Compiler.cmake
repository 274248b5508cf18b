# Warnings, floating-point contract and ccache, shared by every target.
add_compile_options(-Wall -Wextra -ffp-contract=off)

find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
  # base_dir at the source root makes paths relative, so a fresh clone in
  # another folder (CI) reuses the objects compiled here. The sloppiness
  # settings let ccache cache units built with precompiled headers.
  set(_ccache_env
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
