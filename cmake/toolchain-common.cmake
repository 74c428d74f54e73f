# Cross-compiles for Windows with Debian's mingw-w64 (posix threads). Included by the
# per-target files, which set CMAKE_SYSTEM_PROCESSOR first.
set(CMAKE_SYSTEM_NAME Windows)
set(MAROVEL_TRIPLE ${CMAKE_SYSTEM_PROCESSOR}-w64-mingw32)
set(CMAKE_C_COMPILER ${MAROVEL_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${MAROVEL_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${MAROVEL_TRIPLE}-windres)
set(CMAKE_AR ${MAROVEL_TRIPLE}-ar CACHE FILEPATH "")
set(CMAKE_RANLIB ${MAROVEL_TRIPLE}-ranlib CACHE FILEPATH "")

# Only the mingw sysroot and the dependency prefix, never the Linux system folders.
set(CMAKE_FIND_ROOT_PATH /usr/${MAROVEL_TRIPLE})
if(MAROVEL_DEPS)
  list(APPEND CMAKE_FIND_ROOT_PATH ${MAROVEL_DEPS})
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
