# zlib. The native build uses Debian's zlib1g-dev. For the Windows builds the
# runtime's inflate is compiled from Debian's zlib source package (downloaded
# into the build folder at configure time, like bzip2): Debian's prebuilt mingw
# libz.a is built for speed with gzip support, whose CRC-32 tables and unwind
# data the runtime, downloaded with every product, would carry for nothing.
#
# On Windows ZLIB::ZLIB therefore names one of two complete zlibs, chosen per
# program, so that no program links parts of both:
#   - by default the source-built one: the inflate side (kestrel_zlib) plus,
#     for programs that also compress (the Windows test programs build their
#     packages in-process), the deflate side of the same build
#     (kestrel_zlib_deflate), which the runtime never references and so never
#     links;
#   - Debian's libz.a for programs whose KESTREL_SYSTEM_ZLIB property is on
#     (kestrel-pack.exe, the authoring tool, which ships with no product).
if(NOT WIN32)
  find_package(ZLIB REQUIRED)
  return()
endif()

set(_z_root ${CMAKE_BINARY_DIR}/_deps/zlib)

function(_kestrel_zlib_tarball out)
  file(GLOB _tar ${_z_root}/zlib_*.orig.tar.*)
  set(${out} "${_tar}" PARENT_SCOPE)
endfunction()

if(NOT EXISTS ${_z_root}/src/inflate.c)
  file(MAKE_DIRECTORY ${_z_root})
  _kestrel_zlib_tarball(_z_tar)
  if(NOT _z_tar)
    message(STATUS "Downloading the zlib source package")
    execute_process(COMMAND apt-get source --download-only zlib
                    WORKING_DIRECTORY ${_z_root}
                    RESULT_VARIABLE _z_rc OUTPUT_QUIET ERROR_VARIABLE _z_err)
    _kestrel_zlib_tarball(_z_tar)
  endif()
  if(NOT _z_tar)
    # The newest version the source lists name may sit on a mirror that lacks
    # it (a security update on a mirror without the security archive); any
    # other version the lists name carries the same library sources.
    execute_process(COMMAND apt-cache showsrc zlib
                    OUTPUT_VARIABLE _z_showsrc ERROR_QUIET)
    string(REGEX MATCHALL "\nVersion: [^\n]+" _z_versions "\n${_z_showsrc}")
    list(REMOVE_DUPLICATES _z_versions)
    foreach(_v IN LISTS _z_versions)
      string(REPLACE "\nVersion: " "" _v "${_v}")
      execute_process(COMMAND apt-get source --download-only zlib=${_v}
                      WORKING_DIRECTORY ${_z_root}
                      RESULT_VARIABLE _z_rc OUTPUT_QUIET ERROR_VARIABLE _z_err_v)
      _kestrel_zlib_tarball(_z_tar)
      if(_z_tar)
        break()
      endif()
      string(APPEND _z_err "${_z_err_v}")
    endforeach()
  endif()
  if(NOT _z_tar)
    message(FATAL_ERROR "Could not download the zlib source package "
            "(run scripts/install-deps.sh, which enables Debian's source lists): ${_z_err}")
  endif()
  list(GET _z_tar 0 _z_tar)
  file(MAKE_DIRECTORY ${_z_root}/src)
  execute_process(COMMAND tar -xf ${_z_tar} -C ${_z_root}/src --strip-components=1
                  RESULT_VARIABLE _z_rc)
  if(NOT _z_rc EQUAL 0 OR NOT EXISTS ${_z_root}/src/inflate.c)
    message(FATAL_ERROR "Could not unpack ${_z_tar}")
  endif()
endif()

set(_z_src ${_z_root}/src)
# inflate() needs its tables (inftrees), its fast loop (inffast), the Adler-32
# check of zlib streams and the default allocator (zutil).
add_library(kestrel_zlib STATIC
  ${_z_src}/inflate.c ${_z_src}/inftrees.c ${_z_src}/inffast.c
  ${_z_src}/adler32.c ${_z_src}/zutil.c)
# The rest of the library minus the gz* file functions, for the programs that
# also compress; listed before the inflate side so that it can use adler32.
add_library(kestrel_zlib_deflate STATIC
  ${_z_src}/deflate.c ${_z_src}/trees.c ${_z_src}/compress.c
  ${_z_src}/uncompr.c ${_z_src}/crc32.c)
target_link_libraries(kestrel_zlib_deflate PUBLIC kestrel_zlib)
target_include_directories(kestrel_zlib SYSTEM PUBLIC ${_z_src})
foreach(_t kestrel_zlib kestrel_zlib_deflate)
  # NO_GZIP: only zlib-wrapped streams (inflateInit) are decoded, which keep
  # their header and Adler-32 checks unchanged; without the gzip wrapper
  # inflate() no longer references crc32() and its 8 KB of tables.
  target_compile_definitions(${_t} PRIVATE NO_GZIP)
  target_compile_options(${_t} PRIVATE -Os -ffunction-sections -fdata-sections
    -fno-asynchronous-unwind-tables -fno-unwind-tables -w)
endforeach()

find_library(KESTREL_SYSTEM_ZLIB_LIBRARY NAMES libz.a REQUIRED)
add_library(ZLIB::ZLIB INTERFACE IMPORTED)
set_target_properties(ZLIB::ZLIB PROPERTIES INTERFACE_LINK_LIBRARIES
  "$<IF:$<BOOL:$<TARGET_PROPERTY:KESTREL_SYSTEM_ZLIB>>,${KESTREL_SYSTEM_ZLIB_LIBRARY},kestrel_zlib_deflate>")
