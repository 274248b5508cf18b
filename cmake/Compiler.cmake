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
