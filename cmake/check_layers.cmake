# Checks that no source includes a header of a higher layer.
#   cmake -DROOT=<repository> -DLAYERS="<layer>|<layer>|..." -P check_layers.cmake
# LAYERS lists the layers lowest first, each the top folder of its name. A file of tests/<folder>/
# stands in the layer of <folder>; tests may also include tests/.
# Every offending include is listed; the check fails when there is one. EXCEPTIONS names a file
# of known offending includes, one "source|header" a line, that are still to be removed: they are
# let through, and a listed include that is gone from its source is reported so the line goes too.
cmake_minimum_required(VERSION 3.25)

if(NOT ROOT OR NOT LAYERS)
  message(FATAL_ERROR "check_layers: ROOT and LAYERS are needed")
endif()
string(REPLACE "|" ";" LAYERS "${LAYERS}")

set(rank 0)
foreach(layer IN LISTS LAYERS)
  set(rank_of_${layer} ${rank})
  math(EXPR rank "${rank} + 1")
endforeach()

# The layer of a repository path (its top folder), or empty.
function(layer_folder path out)
  string(REGEX REPLACE "/.*$" "" top "${path}")
  if(top IN_LIST LAYERS AND NOT top STREQUAL path)
    set(${out} ${top} PARENT_SCOPE)
  else()
    set(${out} "" PARENT_SCOPE)
  endif()
endfunction()

# The tree shows the layers: every top-level folder with a build file of its own is a layer or one
# of the project's other parts, and the README's list of the layers ("## The code", one numbered
# line a layer, naming its folder first) names exactly these, in this order.
set(faults 0)
file(GLOB tops LIST_DIRECTORIES true RELATIVE ${ROOT} ${ROOT}/*)
foreach(top IN LISTS tops)
  if(IS_DIRECTORY ${ROOT}/${top} AND EXISTS ${ROOT}/${top}/CMakeLists.txt
     AND NOT top IN_LIST LAYERS AND NOT top MATCHES "^(tests|tools|bench|demo|docs|cmake)$")
    message(SEND_ERROR "${top}/ has a CMakeLists.txt but is not a layer of the order")
    math(EXPR faults "${faults} + 1")
  endif()
endforeach()
if(EXISTS ${ROOT}/README.md)
  file(STRINGS ${ROOT}/README.md readme)
  set(in_code FALSE)
  set(listed)
  foreach(line IN LISTS readme)
    if(line MATCHES "^## ")
      if(line STREQUAL "## The code")
        set(in_code TRUE)
      else()
        set(in_code FALSE)
      endif()
    elseif(in_code AND line MATCHES "^[0-9]+\\. `([a-z_0-9]+)/`")
      list(APPEND listed ${CMAKE_MATCH_1})
    endif()
  endforeach()
  if(NOT listed STREQUAL LAYERS)
    message(SEND_ERROR "README.md's layer list (${listed}) is not the layer order (${LAYERS})")
    math(EXPR faults "${faults} + 1")
  endif()
endif()

set(sources)
foreach(top IN LISTS LAYERS)
  file(GLOB_RECURSE found RELATIVE ${ROOT} ${ROOT}/${top}/*.h ${ROOT}/${top}/*.hpp ${ROOT}/${top}/*.cpp ${ROOT}/${top}/*.c
       ${ROOT}/tests/${top}/*.h ${ROOT}/tests/${top}/*.cpp)
  list(APPEND sources ${found})
endforeach()

set(excepted)
if(EXCEPTIONS AND EXISTS ${EXCEPTIONS})
  file(STRINGS ${EXCEPTIONS} excepted REGEX "^[^#].*\\|")
endif()
set(seen_exceptions)

foreach(file IN LISTS sources)
  set(owner_path ${file})
  if(file MATCHES "^tests/(.*)$")
    set(owner_path ${CMAKE_MATCH_1})
  endif()
  layer_folder(${owner_path} owner)
  if(NOT owner)
    continue()
  endif()
  file(STRINGS ${ROOT}/${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"]+\"")
  foreach(line IN LISTS includes)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*$" "\\1" header "${line}")
    layer_folder(${header} target)
    if(NOT target)
      continue()
    endif()
    if(rank_of_${target} GREATER rank_of_${owner} AND "${file}|${header}" IN_LIST excepted)
      list(APPEND seen_exceptions "${file}|${header}")
    elseif(rank_of_${target} GREATER rank_of_${owner})
      message(SEND_ERROR "${file} includes \"${header}\": layer ${target} is above ${owner}")
      math(EXPR faults "${faults} + 1")
    endif()
  endforeach()
endforeach()

foreach(entry IN LISTS excepted)
  if(NOT entry IN_LIST seen_exceptions)
    message(SEND_ERROR "${entry} is listed as a known upward include but is gone: remove its line")
    math(EXPR faults "${faults} + 1")
  endif()
endforeach()

if(faults GREATER 0)
  message(FATAL_ERROR "${faults} include(s) reach a higher layer; the order is: ${LAYERS}")
endif()
