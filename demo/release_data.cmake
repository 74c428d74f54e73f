# The demo data laid out as a player's copy of the game holds it, in ${MAROVEL_RELEASE_DATA_DIR}:
# the data folders packed into the archive "data.pak" (the game mounts every "*.pak" beside the
# program at start-up and indexes it on a thread while start-up goes on), and loose what the game
# reads before that index is ready: see release_data_layout.cmake.
# tools/package.sh copies this folder beside the shipping program; the game-window tests start
# the game on it.
set(MAROVEL_RELEASE_DATA_DIR ${CMAKE_BINARY_DIR}/release_data CACHE INTERNAL "")
set(stage ${CMAKE_BINARY_DIR}/release_data_stage)
get_property(outputs GLOBAL PROPERTY MAROVEL_DEMO_OUTPUTS)
marovel_wine_path(win_stage ${stage})
marovel_wine_path(win_pak ${MAROVEL_RELEASE_DATA_DIR}/data.pak)
add_custom_command(OUTPUT ${MAROVEL_RELEASE_DATA_DIR}/data.pak
                   COMMAND ${CMAKE_COMMAND} -DDEMO=${MAROVEL_DEMO_DIR} -DOUT=${MAROVEL_RELEASE_DATA_DIR}
                           -DSTAGE=${stage} -P ${CMAKE_CURRENT_SOURCE_DIR}/release_data_layout.cmake
                   COMMAND ${CMAKE_COMMAND} -E env MAROVEL_BUILD_DIR=${CMAKE_BINARY_DIR}
                           ${MAROVEL_WINE_RUN} --retry $<TARGET_FILE:paktool> pack ${win_stage} ${win_pak}
                   DEPENDS ${outputs} paktool ${CMAKE_CURRENT_SOURCE_DIR}/release_data_layout.cmake
                   VERBATIM)
add_custom_target(release_data ALL DEPENDS ${MAROVEL_RELEASE_DATA_DIR}/data.pak)
add_dependencies(release_data demo_data)
