# Splits the demo data folder DEMO: what the game reads before its archives are indexed is copied
# loose into OUT (files at the top, such as the language documents "lang_*.bin", the folder "doc"
# with the language key files, and the cursor table "data/mainCursor.dat", read before the
# start-up dialog waits for the index); everything else goes into STAGE, which the caller packs
# into OUT/data.pak. DEMO is also the build's own folder for demo/: CMake's files there are no
# data and stay behind.
#   cmake -DDEMO=... -DOUT=... -DSTAGE=... -P release_data_layout.cmake
foreach(var DEMO OUT STAGE)
  if(NOT ${var})
    message(FATAL_ERROR "release_data_layout: ${var} is not set")
  endif()
endforeach()
# Start empty: a file removed from the demo must not linger in the shipped data.
file(REMOVE_RECURSE ${OUT} ${STAGE})
file(MAKE_DIRECTORY ${OUT} ${STAGE})
file(GLOB_RECURSE files RELATIVE ${DEMO} ${DEMO}/*)
list(FILTER files EXCLUDE REGEX "(^|/)CMakeFiles/|\\.cmake$|(^|/)\\.ninja")
foreach(file IN LISTS files)
  get_filename_component(folder ${file} DIRECTORY)
  if(folder STREQUAL "" OR file MATCHES "^doc/" OR file STREQUAL "data/mainCursor.dat")
    set(to ${OUT}/${folder})
  else()
    set(to ${STAGE}/${folder})
  endif()
  file(COPY ${DEMO}/${file} DESTINATION ${to})
endforeach()
