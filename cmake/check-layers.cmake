# Fails when a runtime folder includes a header of a folder that is not below
# it, or when its sources.cmake lists another folder's source. The layers and
# what each stands on are listed in layers.cmake:
#   base < system, package < integration < engine < wizard < shell
# system/ and package/ stand side by side, so neither may include the other.
# kestrel-pack (tools/pack) may use base/ and package/ only.
# Run as: cmake -DSOURCE_DIR=<tree> -P check-layers.cmake
include(${CMAKE_CURRENT_LIST_DIR}/layers.cmake)
set(_layers ${KESTREL_LAYERS})
set(_problems "")
foreach(_folder IN LISTS _layers)
  # A folder may include itself and every layer below it, however far down.
  set(_allowed_${_folder} ${_folder})
  foreach(_below IN LISTS KESTREL_LAYER_BELOW_${_folder})
    list(APPEND _allowed_${_folder} ${_allowed_${_below}})
  endforeach()
  list(REMOVE_DUPLICATES _allowed_${_folder})

  file(GLOB _files ${SOURCE_DIR}/${_folder}/*.h ${SOURCE_DIR}/${_folder}/*.cpp)
  foreach(_file IN LISTS _files)
    file(STRINGS ${_file} _includes REGEX "^#include \"[a-z]+/")
    foreach(_line IN LISTS _includes)
      string(REGEX REPLACE "^#include \"([a-z]+)/.*" "\\1" _target "${_line}")
      list(FIND _allowed_${_folder} ${_target} _j)
      list(FIND _layers ${_target} _known)
      if((_j EQUAL -1 AND NOT _known EQUAL -1) OR _target STREQUAL "uninstaller")
        file(RELATIVE_PATH _name ${SOURCE_DIR} ${_file})
        string(APPEND _problems "  ${_name}: ${_line}\n")
      endif()
    endforeach()
  endforeach()

  # A layer's library compiles its own folder only: a source listed by
  # another folder would sit in the wrong library, below what it uses.
  file(STRINGS ${SOURCE_DIR}/${_folder}/sources.cmake _listed REGEX "[a-z_]+/[a-z0-9_]+\\.cpp")
  foreach(_line IN LISTS _listed)
    string(REGEX MATCHALL "[a-z_]+/[a-z0-9_]+\\.cpp" _sources "${_line}")
    foreach(_source IN LISTS _sources)
      if(NOT _source MATCHES "^${_folder}/")
        string(APPEND _problems "  ${_folder}/sources.cmake: lists ${_source}\n")
      endif()
    endforeach()
  endforeach()
endforeach()
# Adds to _problems every include of a file in `folder` that names a folder
# whose name does not match `allowed` (a regular expression).
function(check_folder_includes folder allowed)
  file(GLOB _files ${SOURCE_DIR}/${folder}/*.h ${SOURCE_DIR}/${folder}/*.cpp)
  foreach(_file IN LISTS _files)
    file(STRINGS ${_file} _includes REGEX "^#include \"[a-z]+/")
    foreach(_line IN LISTS _includes)
      if(NOT _line MATCHES "^#include \"(${allowed})/")
        file(RELATIVE_PATH _name ${SOURCE_DIR} ${_file})
        string(APPEND _problems "  ${_name}: ${_line}\n")
      endif()
    endforeach()
  endforeach()
  set(_problems "${_problems}" PARENT_SCOPE)
endfunction()

# The uninstaller stands beside the runtime and uses only the layers below
# the installer's own work: base, system and package.
check_folder_includes(uninstaller "base|system|package|uninstaller")
# kestrel-pack writes and reads what the runtime and the uninstaller read and
# write, so it shares their formats (package) and the bottom layer (base), and
# nothing of the installer's own work above them.
check_folder_includes(tools/pack "base|package|tools/pack")

if(_problems)
  message(FATAL_ERROR "a folder reaches outside its layer and those below it:\n${_problems}")
endif()
message(STATUS "every runtime folder includes only its own layer and those below, and builds only its own sources")
