# Splits the demo data folder DEMO: files at its top and the folder "doc" are copied loose into
# OUT, every other folder into STAGE, which the caller packs into OUT/data.pak.
#   cmake -DDEMO=... -DOUT=... -DSTAGE=... -P release_data_layout.cmake
foreach(var DEMO OUT STAGE)
  if(NOT ${var})
    message(FATAL_ERROR "release_data_layout: ${var} is not set")
  endif()
endforeach()
# Start empty: a file removed from the demo must not linger in the shipped data.
file(REMOVE_RECURSE ${OUT} ${STAGE})
file(MAKE_DIRECTORY ${OUT} ${STAGE})
file(GLOB entries LIST_DIRECTORIES true RELATIVE ${DEMO} ${DEMO}/*)
foreach(entry IN LISTS entries)
  if(NOT IS_DIRECTORY ${DEMO}/${entry} OR entry STREQUAL "doc")
    file(COPY ${DEMO}/${entry} DESTINATION ${OUT})
  else()
    file(COPY ${DEMO}/${entry} DESTINATION ${STAGE})
  endif()
endforeach()
