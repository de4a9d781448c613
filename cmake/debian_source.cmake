# kestrel_debian_source(PACKAGE MARKER OUT): the upstream sources of a Debian
# source package, downloaded into the build folder at configure time (never
# into the tree) and unpacked into ${CMAKE_BINARY_DIR}/_deps/PACKAGE/src; OUT
# receives that folder. MARKER is a file of the sources whose presence shows
# that the work is done. The source lists must be on (scripts/install-deps.sh
# switches them on); a package that cannot be had stops the configure.
function(kestrel_debian_source package marker out)
  set(_root ${CMAKE_BINARY_DIR}/_deps/${package})
  set(${out} ${_root}/src PARENT_SCOPE)
  if(EXISTS ${_root}/src/${marker})
    return()
  endif()
  file(MAKE_DIRECTORY ${_root})
  file(GLOB _tar ${_root}/${package}_*.orig.tar.*)
  set(_errors "")
  if(NOT _tar)
    message(STATUS "Downloading the ${package} source package")
    execute_process(COMMAND apt-get source --download-only ${package}
                    WORKING_DIRECTORY ${_root} OUTPUT_QUIET ERROR_VARIABLE _errors)
    file(GLOB _tar ${_root}/${package}_*.orig.tar.*)
  endif()
  if(NOT _tar)
    # The newest version the source lists name may sit on a mirror that lacks
    # it (a security update on a mirror without the security archive); any
    # other version the lists name carries the same library sources.
    execute_process(COMMAND apt-cache showsrc ${package} OUTPUT_VARIABLE _showsrc ERROR_QUIET)
    string(REGEX MATCHALL "\nVersion: [^\n]+" _versions "\n${_showsrc}")
    list(REMOVE_DUPLICATES _versions)
    foreach(_v IN LISTS _versions)
      string(REPLACE "\nVersion: " "" _v "${_v}")
      execute_process(COMMAND apt-get source --download-only ${package}=${_v}
                      WORKING_DIRECTORY ${_root} OUTPUT_QUIET ERROR_VARIABLE _error)
      file(GLOB _tar ${_root}/${package}_*.orig.tar.*)
      if(_tar)
        break()
      endif()
      string(APPEND _errors "${_error}")
    endforeach()
  endif()
  if(NOT _tar)
    message(FATAL_ERROR "Could not download the ${package} source package "
            "(run scripts/install-deps.sh, which enables Debian's source lists): ${_errors}")
  endif()
  list(GET _tar 0 _tar)
  file(MAKE_DIRECTORY ${_root}/src)
  execute_process(COMMAND tar -xf ${_tar} -C ${_root}/src --strip-components=1
                  RESULT_VARIABLE _rc)
  if(NOT _rc EQUAL 0 OR NOT EXISTS ${_root}/src/${marker})
    message(FATAL_ERROR "Could not unpack ${_tar}")
  endif()
endfunction()
