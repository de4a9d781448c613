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

include(${CMAKE_CURRENT_LIST_DIR}/debian_source.cmake)
kestrel_debian_source(zlib inflate.c _z_src)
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
