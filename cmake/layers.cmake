# The runtime's folders are layers, each standing on the layers named beside
# it (and, through them, on everything lower); from the top down:
#
#   shell        wizard
#   wizard       engine
#   engine       integration
#   integration  system, package
#   system       base           Windows operations the uninstaller shares
#   package      base           stored formats, portable
#   base         -
#
# system/ and package/ stand side by side: the uninstaller needs both, and
# neither needs the other, so the package code that is fuzzed and shared with
# kestrel-pack stays clear of system/'s Windows operations.
# The build (kestrel_add_layer) and the include check (check-layers.cmake)
# both read this table.
set(KESTREL_LAYERS base system package integration engine wizard shell)
set(KESTREL_LAYER_BELOW_base "")
set(KESTREL_LAYER_BELOW_system base)
set(KESTREL_LAYER_BELOW_package base)
set(KESTREL_LAYER_BELOW_integration system package)
set(KESTREL_LAYER_BELOW_engine integration)
set(KESTREL_LAYER_BELOW_wizard engine)
set(KESTREL_LAYER_BELOW_shell wizard)

# kestrel_add_layer(<folder>): the static library kestrel_<folder> of the
# sources that <folder>/sources.cmake lists, linked to the layers below it.
# Portable sources (KESTREL_PORTABLE_SOURCES) are built in every build, the
# Windows-only ones (KESTREL_RUNTIME_SOURCES) in the Windows builds. A layer
# with nothing to build here (system/ natively) is an interface library that
# passes on the layers below, so that every build links the same names.
function(kestrel_add_layer folder)
  set(KESTREL_PORTABLE_SOURCES)
  set(KESTREL_RUNTIME_SOURCES)
  include(${CMAKE_SOURCE_DIR}/${folder}/sources.cmake)
  set(_sources ${KESTREL_PORTABLE_SOURCES})
  if(WIN32)
    list(APPEND _sources ${KESTREL_RUNTIME_SOURCES})
  endif()
  set(_below)
  foreach(_layer IN LISTS KESTREL_LAYER_BELOW_${folder})
    list(APPEND _below kestrel_${_layer})
  endforeach()

  set(_target kestrel_${folder})
  if(NOT _sources)
    add_library(${_target} INTERFACE)
    target_link_libraries(${_target} INTERFACE ${_below})
    return()
  endif()
  add_library(${_target} STATIC ${_sources})
  target_link_libraries(${_target} PUBLIC ${_below})
  if(WIN32)
    # Everything here may end up in the runtime, downloaded with every product.
    target_compile_options(${_target} PRIVATE ${KESTREL_LEAN_FLAGS})
    target_compile_definitions(${_target} PRIVATE WIN32_LEAN_AND_MEAN NOMINMAX)
  else()
    target_compile_options(${_target} PRIVATE -Wall -Wextra)
  endif()
endfunction()
