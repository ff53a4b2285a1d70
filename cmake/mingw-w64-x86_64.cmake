# Cross-compiles for 64-bit Windows with mingw-w64 and runs the results
# under wine. The -posix compilers have std::thread and std::mutex; the
# default win32-thread ones do not.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(PELLBROOK_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${PELLBROOK_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${PELLBROOK_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${PELLBROOK_MINGW_TRIPLE}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${PELLBROOK_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The exe is copied alone into a job folder: no compiler runtime DLLs beside it.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

find_program(PELLBROOK_WINE wine NO_CMAKE_FIND_ROOT_PATH)
if(PELLBROOK_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${PELLBROOK_WINE})
endif()
