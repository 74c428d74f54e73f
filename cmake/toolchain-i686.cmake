# Cross-compiles for Windows with Debian's mingw-w64 (posix threads).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(MAROVEL_TRIPLE i686-w64-mingw32)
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

# SSE2 arithmetic so floating point matches the x86_64 build bit for bit.
set(CMAKE_C_FLAGS_INIT "-msse2 -mfpmath=sse")
set(CMAKE_CXX_FLAGS_INIT "-msse2 -mfpmath=sse")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-Wl,--large-address-aware")
