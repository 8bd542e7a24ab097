# Fails when a folder of src/ includes a folder that stands after it in the layer order.
#
#     cmake -DSOURCE_DIR=<src> -P CheckLayers.cmake
#
# Every '#include "folder/..."' of a file under src/<folder>/ must name the same folder or one
# before it. The platform's own folders stand in their order too. Folders outside the list
# (main/ of the shell included) take the layer of the folder that holds them.

set(layers
    platform/core platform/db platform/io platform/ui platform/report
    datamodel app printing masterdata documents bookkeeping warehouse orders pos service
    exchange outside shell)

if(NOT SOURCE_DIR)
  message(FATAL_ERROR "SOURCE_DIR is not set")
endif()

# The layer of a path relative to src/: the longest entry of the list it starts with.
function(layer_of path out)
  set(found -1)
  set(found_length 0)
  set(index 0)
  foreach(layer IN LISTS layers)
    string(LENGTH "${layer}" length)
    string(FIND "${path}" "${layer}/" at)
    if(at EQUAL 0 AND length GREATER found_length)
      set(found ${index})
      set(found_length ${length})
    endif()
    math(EXPR index "${index} + 1")
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

get_filename_component(SOURCE_DIR "${SOURCE_DIR}" ABSOLUTE)
file(GLOB_RECURSE sources RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/*.h" "${SOURCE_DIR}/*.cpp")
set(violations "")
foreach(source IN LISTS sources)
  layer_of("${source}" own)
  if(own EQUAL -1)
    continue()
  endif()
  file(STRINGS "${SOURCE_DIR}/${source}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(line IN LISTS includes)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*" "\\1" included "${line}")
    layer_of("${included}" target)
    if(target GREATER own)
      list(GET layers ${own} own_name)
      list(GET layers ${target} target_name)
      string(APPEND violations "\n  ${source} (${own_name}) includes ${included} (${target_name})")
    endif()
  endforeach()
endforeach()

if(violations)
  message(FATAL_ERROR "Includes against the layer order:${violations}")
endif()
list(LENGTH sources count)
message(STATUS "${count} files follow the layer order")
