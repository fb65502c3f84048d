# Fails when a file under SOURCE_DIR includes a header of a higher layer. Layers, lowest first:
#   platform <- core <- widgets <- subsystems <- app
# The subsystems (monitoring, cleaner, boost, gaming, processes, debloat, pages) are one level
# and may use each other's headers. Only quoted includes that start with a layer's folder
# ("core/texts.h") are checked.
#
#   cmake -DSOURCE_DIR=<folder holding the layer folders> -P check_layers.cmake

if(NOT SOURCE_DIR)
  message(FATAL_ERROR "SOURCE_DIR is not set")
endif()

get_filename_component(SOURCE_DIR "${SOURCE_DIR}" ABSOLUTE)

set(rank_platform 0)
set(rank_core 1)
set(rank_widgets 2)
foreach(subsystem monitoring cleaner boost gaming processes debloat pages)
  set(rank_${subsystem} 3)
endforeach()
set(rank_app 4)

file(GLOB_RECURSE files RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/*.h ${SOURCE_DIR}/*.cpp)
set(violations 0)
foreach(file ${files})
  string(REGEX MATCH "^[^/]+" layer "${file}")
  if(NOT DEFINED rank_${layer})
    continue()
  endif()
  file(STRINGS ${SOURCE_DIR}/${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"]+\"")
  foreach(line ${lines})
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*$" "\\1" header "${line}")
    string(REGEX MATCH "^[^/]+" target "${header}")
    if(NOT header MATCHES "/" OR NOT DEFINED rank_${target})
      continue()
    endif()
    if(rank_${target} GREATER rank_${layer})
      message(SEND_ERROR "${file}: includes \"${header}\", a header of a higher layer (${layer} -> ${target})")
      math(EXPR violations "${violations} + 1")
    endif()
  endforeach()
endforeach()

if(violations GREATER 0)
  message(FATAL_ERROR "${violations} upward include(s)")
endif()
message(STATUS "layers hold: ${SOURCE_DIR}")
