# libdeflate's DEFLATE encoder for kestrel-pack: it writes ordinary zlib
# streams, smaller than zlib's own best level, which the runtime's inflater
# reads unchanged. Only the authoring tool links it; the runtime never does.
# Natively Debian's libdeflate is used. Debian has no mingw build of it, so for
# the Windows builds (whose tests link the kestrel-pack library) the source
# package is downloaded into the build folder and only the compressor's files
# are compiled with the cross compiler.
if(NOT WIN32)
  find_package(PkgConfig QUIET)
  if(PkgConfig_FOUND)
    pkg_check_modules(KESTREL_LIBDEFLATE QUIET IMPORTED_TARGET libdeflate)
  endif()
  add_library(kestrel_libdeflate INTERFACE)
  if(KESTREL_LIBDEFLATE_FOUND)
    target_link_libraries(kestrel_libdeflate INTERFACE PkgConfig::KESTREL_LIBDEFLATE)
  else()
    find_path(KESTREL_LIBDEFLATE_INCLUDE libdeflate.h)
    find_library(KESTREL_LIBDEFLATE_LIBRARY deflate)
    if(NOT KESTREL_LIBDEFLATE_INCLUDE OR NOT KESTREL_LIBDEFLATE_LIBRARY)
      message(FATAL_ERROR "libdeflate not found (install libdeflate-dev)")
    endif()
    target_include_directories(kestrel_libdeflate SYSTEM INTERFACE ${KESTREL_LIBDEFLATE_INCLUDE})
    target_link_libraries(kestrel_libdeflate INTERFACE ${KESTREL_LIBDEFLATE_LIBRARY})
  endif()
  return()
endif()

include(${CMAKE_CURRENT_LIST_DIR}/debian_source.cmake)
kestrel_debian_source(libdeflate libdeflate.h _deflate_src)
add_library(kestrel_libdeflate STATIC
  ${_deflate_src}/lib/deflate_compress.c ${_deflate_src}/lib/zlib_compress.c
  ${_deflate_src}/lib/adler32.c ${_deflate_src}/lib/utils.c
  ${_deflate_src}/lib/x86/cpu_features.c)
target_include_directories(kestrel_libdeflate SYSTEM PUBLIC ${_deflate_src})
target_compile_options(kestrel_libdeflate PRIVATE -O2 -w)
