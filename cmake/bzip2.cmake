# libbzip2 for the Windows builds. Debian has no mingw build of it, so its source
# package is downloaded into the build folder at configure time and the library
# files are compiled with the cross compiler. Natively Debian's libbz2 is used.
if(NOT WIN32)
  find_package(BZip2 REQUIRED)
  add_library(kestrel_bzip2 INTERFACE)
  target_link_libraries(kestrel_bzip2 INTERFACE BZip2::BZip2)
  return()
endif()

include(${CMAKE_CURRENT_LIST_DIR}/debian_source.cmake)
kestrel_debian_source(bzip2 bzlib.h _bz_src)
add_library(kestrel_bzip2 STATIC
  ${_bz_src}/blocksort.c ${_bz_src}/huffman.c ${_bz_src}/crctable.c
  ${_bz_src}/randtable.c ${_bz_src}/compress.c ${_bz_src}/decompress.c
  ${_bz_src}/bzlib.c
  ${CMAKE_SOURCE_DIR}/package/bzip2_internal_error.cpp)
target_include_directories(kestrel_bzip2 SYSTEM PUBLIC ${_bz_src})
# No stdio: the library then leaves error reporting to bz_internal_error, which
# each program defines itself.
target_compile_definitions(kestrel_bzip2 PUBLIC BZ_NO_STDIO)
target_compile_options(kestrel_bzip2 PRIVATE -Os -ffunction-sections -fdata-sections
  -fno-asynchronous-unwind-tables -fno-unwind-tables -w)
