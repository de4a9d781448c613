# libbzip2 for the Windows builds. Debian has no mingw build of it, so its source
# package is downloaded into the build folder at configure time and the library
# files are compiled with the cross compiler. Natively Debian's libbz2 is used.
if(NOT WIN32)
  find_package(BZip2 REQUIRED)
  add_library(kestrel_bzip2 INTERFACE)
  target_link_libraries(kestrel_bzip2 INTERFACE BZip2::BZip2)
  return()
endif()

set(_bz_root ${CMAKE_BINARY_DIR}/_deps/bzip2)
if(NOT EXISTS ${_bz_root}/src/bzlib.h)
  file(MAKE_DIRECTORY ${_bz_root})
  file(GLOB _bz_tar ${_bz_root}/bzip2_*.orig.tar.gz)
  if(NOT _bz_tar)
    message(STATUS "Downloading the bzip2 source package")
    execute_process(COMMAND apt-get source --download-only bzip2
                    WORKING_DIRECTORY ${_bz_root}
                    RESULT_VARIABLE _bz_rc OUTPUT_QUIET ERROR_VARIABLE _bz_err)
    file(GLOB _bz_tar ${_bz_root}/bzip2_*.orig.tar.gz)
    if(NOT _bz_tar)
      message(FATAL_ERROR "Could not download the bzip2 source package "
              "(run scripts/install-deps.sh, which enables Debian's source lists): ${_bz_err}")
    endif()
  endif()
  file(MAKE_DIRECTORY ${_bz_root}/src)
  execute_process(COMMAND tar -xzf ${_bz_tar} -C ${_bz_root}/src --strip-components=1
                  RESULT_VARIABLE _bz_rc)
  if(NOT _bz_rc EQUAL 0)
    message(FATAL_ERROR "Could not unpack ${_bz_tar}")
  endif()
endif()

set(_bz_src ${_bz_root}/src)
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
