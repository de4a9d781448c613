# Fails when a runtime folder includes a header of a folder above it, or the
# uninstaller or kestrel-pack one above base and package. The runtime's
# folders are layers, from the bottom up:
#   base < package < integration < engine < wizard < shell
# Run as: cmake -DSOURCE_DIR=<tree> -P check-layers.cmake
set(_layers base package integration engine wizard shell)
set(_problems "")
list(LENGTH _layers _count)
math(EXPR _last "${_count} - 1")
foreach(_i RANGE ${_last})
  list(GET _layers ${_i} _folder)
  file(GLOB _files ${SOURCE_DIR}/${_folder}/*.h ${SOURCE_DIR}/${_folder}/*.cpp)
  foreach(_file IN LISTS _files)
    file(STRINGS ${_file} _includes REGEX "^#include \"[a-z]+/")
    foreach(_line IN LISTS _includes)
      string(REGEX REPLACE "^#include \"([a-z]+)/.*" "\\1" _target "${_line}")
      list(FIND _layers ${_target} _j)
      if(_j GREATER _i OR _target STREQUAL "uninstaller")
        file(RELATIVE_PATH _name ${SOURCE_DIR} ${_file})
        string(APPEND _problems "  ${_name}: ${_line}\n")
      endif()
    endforeach()
  endforeach()
endforeach()
# The uninstaller stands beside the runtime and uses only its two bottom layers.
file(GLOB _files ${SOURCE_DIR}/uninstaller/*.h ${SOURCE_DIR}/uninstaller/*.cpp)
foreach(_file IN LISTS _files)
  file(STRINGS ${_file} _includes REGEX "^#include \"[a-z]+/")
  foreach(_line IN LISTS _includes)
    if(NOT _line MATCHES "^#include \"(base|package|uninstaller)/")
      file(RELATIVE_PATH _name ${SOURCE_DIR} ${_file})
      string(APPEND _problems "  ${_name}: ${_line}\n")
    endif()
  endforeach()
endforeach()
# kestrel-pack writes and reads what the runtime and the uninstaller read and
# write, so it shares their formats (package) and the bottom layer (base), and
# nothing of the installer's own work above them.
file(GLOB _files ${SOURCE_DIR}/tools/pack/*.h ${SOURCE_DIR}/tools/pack/*.cpp)
foreach(_file IN LISTS _files)
  file(STRINGS ${_file} _includes REGEX "^#include \"[a-z]+/")
  foreach(_line IN LISTS _includes)
    if(NOT _line MATCHES "^#include \"(base|package|tools/pack)/")
      file(RELATIVE_PATH _name ${SOURCE_DIR} ${_file})
      string(APPEND _problems "  ${_name}: ${_line}\n")
    endif()
  endforeach()
endforeach()

if(_problems)
  message(FATAL_ERROR "a folder includes one it may not use:\n${_problems}")
endif()
message(STATUS "every folder includes only its own layer and those below")
