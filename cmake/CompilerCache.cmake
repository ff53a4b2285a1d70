# Compiles through ccache when it is installed and no other launcher was chosen.
#
# Paths below the checkout are hashed relative to it (CCACHE_BASEDIR) and the
# build folder's own path is left out (CCACHE_NOHASHDIR), so a clone in another
# folder (CI clones afresh) hits the objects a previous build cached. The
# sloppiness lets ccache take sources and generated headers written seconds
# before the compile (a fresh clone, moc output) in its fast direct mode.
#
# Precompiled headers are not used: measured here, a clean build took longer
# with them (79 vs 46 CPU-minutes), and their objects never hit the cache from
# another folder because each build folder makes its own header image.
get_filename_component(pellbrook_checkout_root "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
find_program(CCACHE_PROGRAM ccache)
# A bare ccache launcher given on the command line gets the same settings.
if(CCACHE_PROGRAM AND (NOT CMAKE_CXX_COMPILER_LAUNCHER OR CMAKE_CXX_COMPILER_LAUNCHER STREQUAL CCACHE_PROGRAM))
  set(pellbrook_ccache ${CMAKE_COMMAND} -E env
    CCACHE_SLOPPINESS=time_macros,include_file_mtime,include_file_ctime
    CCACHE_BASEDIR=${pellbrook_checkout_root} CCACHE_NOHASHDIR=1
    ${CCACHE_PROGRAM})
  set(CMAKE_C_COMPILER_LAUNCHER ${pellbrook_ccache})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${pellbrook_ccache})
endif()
