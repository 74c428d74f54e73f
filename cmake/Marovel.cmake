# Build conventions of the game: one static library a subsystem folder, tests and benchmarks
# that run under Wine, and the third-party libraries from the dependency prefix.

if(NOT MAROVEL_DEPS)
  message(FATAL_ERROR "MAROVEL_DEPS is not set: configure through tools/build.sh or pass the prefix that tools/setup.sh built")
endif()
list(APPEND CMAKE_PREFIX_PATH ${MAROVEL_DEPS})

set(MAROVEL_ROOT ${CMAKE_CURRENT_LIST_DIR}/..)
get_filename_component(MAROVEL_ROOT ${MAROVEL_ROOT} ABSOLUTE)

# Everything is linked statically: the program imports only system DLLs and the DirectX runtime.
add_compile_definitions(UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0A00 WINVER=0x0A00)
add_link_options(-static -static-libgcc -static-libstdc++)

set(MAROVEL_WARNINGS -Wall -Wextra -Wno-unused-parameter -Wno-missing-field-initializers)
if(MAROVEL_WERROR)
  list(APPEND MAROVEL_WARNINGS -Werror)
endif()

# Third-party libraries as imported targets.
function(marovel_import name lib)
  add_library(${name} STATIC IMPORTED GLOBAL)
  set_target_properties(${name} PROPERTIES IMPORTED_LOCATION ${MAROVEL_DEPS}/lib/${lib}
                        INTERFACE_INCLUDE_DIRECTORIES "${ARGN}")
endfunction()
marovel_import(dep_lua liblua5.1.a ${MAROVEL_DEPS}/include/lua5.1)
marovel_import(dep_ogg libogg.a ${MAROVEL_DEPS}/include)
marovel_import(dep_vorbis libvorbis.a ${MAROVEL_DEPS}/include)
marovel_import(dep_vorbisfile libvorbisfile.a ${MAROVEL_DEPS}/include)
marovel_import(dep_vorbisenc libvorbisenc.a ${MAROVEL_DEPS}/include)
set_property(TARGET dep_vorbisfile PROPERTY INTERFACE_LINK_LIBRARIES dep_vorbis dep_ogg)
set_property(TARGET dep_vorbisenc PROPERTY INTERFACE_LINK_LIBRARIES dep_vorbis dep_ogg)
set_property(TARGET dep_vorbis PROPERTY INTERFACE_LINK_LIBRARIES dep_ogg)
# zlib from the mingw sysroot, the static archive (plain -lz would pick the DLL import library).
find_library(MAROVEL_ZLIB NAMES libz.a REQUIRED)
find_path(MAROVEL_ZLIB_INCLUDE zlib.h REQUIRED)
add_library(dep_zlib STATIC IMPORTED GLOBAL)
set_target_properties(dep_zlib PROPERTIES IMPORTED_LOCATION ${MAROVEL_ZLIB})
# Header-only and generator-side pieces live on the Linux side; copy nothing, point at one folder.
add_library(dep_json INTERFACE IMPORTED GLOBAL)
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/sysinc/nlohmann)
# Every header of the library: json.hpp includes its siblings by their nlohmann/ path.
foreach(entry json.hpp json_fwd.hpp adl_serializer.hpp byte_container_with_subtype.hpp ordered_map.hpp
              detail thirdparty)
  if(EXISTS /usr/include/nlohmann/${entry} AND NOT EXISTS ${CMAKE_BINARY_DIR}/sysinc/nlohmann/${entry})
    file(CREATE_LINK /usr/include/nlohmann/${entry} ${CMAKE_BINARY_DIR}/sysinc/nlohmann/${entry} SYMBOLIC)
  endif()
endforeach()
if(NOT EXISTS ${CMAKE_BINARY_DIR}/sysinc/tolua++.h)
  file(CREATE_LINK /usr/include/tolua++.h ${CMAKE_BINARY_DIR}/sysinc/tolua++.h SYMBOLIC)
endif()
target_include_directories(dep_json INTERFACE ${CMAKE_BINARY_DIR}/sysinc)
add_library(dep_tolua INTERFACE IMPORTED GLOBAL)
target_include_directories(dep_tolua INTERFACE ${CMAKE_BINARY_DIR}/sysinc)
find_program(MAROVEL_TOLUA tolua++5.1 PATHS /usr/bin NO_CMAKE_FIND_ROOT_PATH)

# marovel_library(NAME [DEPS lib...] [EXCLUDE regex...] [SOURCES file...])
# Builds every .cpp and .c below the calling folder (or the SOURCES given) into the static library
# NAME. Headers are included by their path from the repository root ("foundation/files/pak.h");
# files whose path holds "/private/" or ends in "_local.h" are the folder's own business.
function(marovel_library name)
  cmake_parse_arguments(ARG "" "" "DEPS;EXCLUDE;SOURCES" ${ARGN})
  if(ARG_SOURCES)
    set(sources ${ARG_SOURCES})
  else()
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS
         ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  endif()
  foreach(rx IN LISTS ARG_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "${rx}")
  endforeach()
  if(NOT sources)
    set(stub ${CMAKE_CURRENT_BINARY_DIR}/${name}_empty.cpp)
    file(WRITE ${stub} "// ${name} has no sources yet.\n")
    set(sources ${stub})
  endif()
  add_library(${name} STATIC ${sources})
  # Libraries that still reach each other are linked as a group repeated often enough for the
  # objects pulled in last to find what they need.
  set_property(TARGET ${name} PROPERTY LINK_INTERFACE_MULTIPLICITY 4)
  target_include_directories(${name} PUBLIC ${MAROVEL_ROOT})
  target_compile_options(${name} PRIVATE ${MAROVEL_WARNINGS})
  if(ARG_DEPS)
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  endif()
  # An include of a higher layer stops the build before anything compiles.
  add_dependencies(${name} marovel_layer_check)
endfunction()

# marovel_check_layer_links(LIBRARIES)
# LIBRARIES are the layer libraries, lowest first: each may link only those before it.
function(marovel_check_layer_links libraries)
  set(below)
  foreach(lib IN LISTS libraries)
    if(TARGET ${lib})
      get_target_property(deps ${lib} LINK_LIBRARIES)
      foreach(dep IN LISTS deps)
        if(dep IN_LIST libraries AND NOT dep IN_LIST below AND NOT "${lib}:${dep}" IN_LIST MAROVEL_LAYER_LINK_EXCEPTIONS)
          message(FATAL_ERROR "The library ${lib} links ${dep}, which is not a lower layer (order: ${libraries})")
        endif()
      endforeach()
    endif()
    list(APPEND below ${lib})
  endforeach()
endfunction()

# marovel_layer_check_target(LAYERS)
# The build step (and the test "layers") that scans every include of the layer folders and their
# tests against the order (cmake/check_layers.cmake).
function(marovel_layer_check_target layers)
  set(globs)
  foreach(top IN LISTS layers)
    foreach(root ${MAROVEL_ROOT}/${top} ${MAROVEL_ROOT}/tests/${top})
      list(APPEND globs ${root}/*.h ${root}/*.hpp ${root}/*.cpp ${root}/*.c)
    endforeach()
  endforeach()
  file(GLOB_RECURSE scanned CONFIGURE_DEPENDS ${globs})
  # "|" between the layers: a list would fall apart into separate arguments of the command.
  string(REPLACE ";" "|" layer_arg "${layers}")
  set(exceptions ${MAROVEL_ROOT}/cmake/layer_exceptions.txt)
  set(command ${CMAKE_COMMAND} -DROOT=${MAROVEL_ROOT} -DLAYERS=${layer_arg} -DEXCEPTIONS=${exceptions}
              -P ${MAROVEL_ROOT}/cmake/check_layers.cmake)
  set(stamp ${CMAKE_BINARY_DIR}/layer_check.stamp)
  add_custom_command(OUTPUT ${stamp}
                     COMMAND ${command}
                     COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
                     DEPENDS ${scanned} ${MAROVEL_ROOT}/cmake/check_layers.cmake ${exceptions}
                     COMMENT "Checking includes against the layer order" VERBATIM)
  add_custom_target(marovel_layer_check DEPENDS ${stamp})
  set_property(GLOBAL PROPERTY MAROVEL_LAYER_CHECK_COMMAND "${command}")
endfunction()

set(MAROVEL_WINE_RUN ${MAROVEL_ROOT}/tools/wine-run.sh)

# marovel_test(NAME SOURCES... [DEPS lib...] [WINDOW])
# A GoogleTest program registered with CTest, run under wine64. WINDOW tests get their own
# X server and the label "window".
function(marovel_test name)
  cmake_parse_arguments(ARG "WINDOW" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  if(ARG_WINDOW)
    marovel_dpi_awareness(${name})
  endif()
  target_compile_options(${name} PRIVATE ${MAROVEL_WARNINGS})
  target_include_directories(${name} PRIVATE ${MAROVEL_ROOT})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gmock GTest::gtest marovel_test_main)
  set(env "MAROVEL_SOURCE_DIR=${MAROVEL_ROOT};MAROVEL_BUILD_DIR=${CMAKE_BINARY_DIR}")
  if(ARG_WINDOW)
    # A long window program (MAROVEL_SHARDS_<name> set to N, before the program is made) runs as
    # N tests, "<name>_part1" to "<name>_partN", each with every Nth of its cases (GoogleTest's
    # shards) in a prefix of its own, so that they run side by side.
    set(shards 1)
    if(MAROVEL_SHARDS_${name})
      set(shards ${MAROVEL_SHARDS_${name}})
    endif()
    foreach(part RANGE 1 ${shards})
      set(test ${name})
      set(shard_env)
      if(shards GREATER 1)
        set(test ${name}_part${part})
        math(EXPR index "${part} - 1")
        set(shard_env ";GTEST_TOTAL_SHARDS=${shards};GTEST_SHARD_INDEX=${index}")
      endif()
      add_test(NAME ${test} COMMAND ${MAROVEL_WINE_RUN} --xvfb $<TARGET_FILE:${name}>)
      # Window programs share one of three Wine prefixes (each with its home), one program at a
      # time in each: a prefix is tied to the X server of the program that started Wine's
      # desktop. They hold many cases: on a loaded machine they need longer than headless ones.
      get_property(count GLOBAL PROPERTY MAROVEL_WINDOW_TESTS)
      if(NOT count)
        set(count 0)
      endif()
      math(EXPR slot "${count} % 3")
      math(EXPR count "${count} + 1")
      set_property(GLOBAL PROPERTY MAROVEL_WINDOW_TESTS ${count})
      set_tests_properties(${test} PROPERTIES LABELS window TIMEOUT 1500 RESOURCE_LOCK wine_window_${slot} ENVIRONMENT
        "${env};WINEPREFIX=${CMAKE_BINARY_DIR}/wineprefix-window-${slot};MAROVEL_TEST_HOME=${CMAKE_BINARY_DIR}/test-home-window-${slot}${shard_env}")
    endforeach()
  else()
    add_test(NAME ${name} COMMAND ${MAROVEL_WINE_RUN} $<TARGET_FILE:${name}>)
    set_tests_properties(${name} PROPERTIES LABELS headless TIMEOUT 300 ENVIRONMENT "${env}")
  endif()
endfunction()

# marovel_tests_in(FOLDER [DEPS lib...])
# The tests of one subsystem folder: tests/FOLDER/*.cpp become test_FOLDER, and
# tests/FOLDER/window/*.cpp become test_FOLDER_window (needs a display).
function(marovel_tests_in folder)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp)
  file(GLOB window_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/window/*.cpp)
  if(sources)
    marovel_test(test_${folder} SOURCES ${sources} DEPS ${ARG_DEPS})
  endif()
  if(window_sources)
    marovel_test(test_${folder}_window WINDOW SOURCES ${window_sources} DEPS ${ARG_DEPS})
  endif()
endfunction()

# marovel_dpi_awareness(TARGET)
# The program declares, as the game does, that it scales itself to each monitor's DPI: the game's
# manifest (app/resource/dpi_awareness.rc). The game, its window tests, its benchmarks and the
# drivers that play it link it, so their windows, dialogs and frames run as the game's do.
function(marovel_dpi_awareness target)
  target_sources(${target} PRIVATE ${MAROVEL_ROOT}/app/resource/dpi_awareness.rc)
  set_source_files_properties(${MAROVEL_ROOT}/app/resource/dpi_awareness.rc PROPERTIES
                              OBJECT_DEPENDS ${MAROVEL_ROOT}/app/resource/marovel_4.manifest)
endfunction()

# marovel_bench(NAME SOURCES... [DEPS lib...])
function(marovel_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  marovel_dpi_awareness(${name})
  target_compile_options(${name} PRIVATE ${MAROVEL_WARNINGS})
  target_include_directories(${name} PRIVATE ${MAROVEL_ROOT})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} benchmark::benchmark shlwapi)
  set_property(GLOBAL APPEND PROPERTY MAROVEL_BENCHES ${name})
endfunction()

# marovel_split_debug(TARGET)
# The shipping program goes out without its symbols: they move into "<name>.debug" beside it, and
# the program keeps a debug link to that file, so a crash address from a player's machine still
# reads as a function and line (addr2line -e <name>.debug, or gdb with both files).
# Only the shipping (i686) build is split; call it where the target is made.
function(marovel_split_debug target)
  if(NOT CMAKE_SYSTEM_PROCESSOR STREQUAL i686)
    return()
  endif()
  find_program(MAROVEL_OBJCOPY ${MAROVEL_TRIPLE}-objcopy REQUIRED)
  add_custom_command(TARGET ${target} POST_BUILD
                     COMMAND ${MAROVEL_OBJCOPY} --only-keep-debug $<TARGET_FILE_NAME:${target}>
                             $<TARGET_FILE_BASE_NAME:${target}>.debug
                     COMMAND ${MAROVEL_OBJCOPY} --strip-all
                             --add-gnu-debuglink=$<TARGET_FILE_BASE_NAME:${target}>.debug
                             $<TARGET_FILE_NAME:${target}>
                     WORKING_DIRECTORY $<TARGET_FILE_DIR:${target}>
                     VERBATIM)
endfunction()
