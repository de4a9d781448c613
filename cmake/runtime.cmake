# The system libraries that each layer of the runtime calls, passed on to the
# layers above it.
target_link_libraries(kestrel_system PUBLIC user32 gdi32 advapi32 kernel32 shell32)
target_link_libraries(kestrel_integration PUBLIC ole32 uuid)
target_link_libraries(kestrel_wizard PUBLIC comctl32)
# Whatever builds on the whole runtime (its entry point, the Windows tests)
# sees the Windows headers as the runtime's own code does.
target_compile_definitions(kestrel_shell INTERFACE WIN32_LEAN_AND_MEAN NOMINMAX)

# The setup runtime: the stub program to which kestrel-pack appends a package.
add_executable(kestrel-setup WIN32 shell/win_main.cpp base/process_start.cpp resources/runtime.rc)
# The version resource carries the project version; kestrel-pack reads it to
# know the runtime.
set_source_files_properties(resources/runtime.rc PROPERTIES COMPILE_DEFINITIONS
  "KESTREL_VERSION_MAJOR=${PROJECT_VERSION_MAJOR};KESTREL_VERSION_MINOR=${PROJECT_VERSION_MINOR};KESTREL_VERSION_PATCH=${PROJECT_VERSION_PATCH}")
# The resource compiler's dependency scan does not follow the files a script
# names: a changed manifest or icon must rebuild the resources too.
set_source_files_properties(resources/runtime.rc PROPERTIES OBJECT_DEPENDS
  "${CMAKE_CURRENT_SOURCE_DIR}/resources/runtime.manifest;${CMAKE_CURRENT_SOURCE_DIR}/resources/kestrel.ico")
target_compile_options(kestrel-setup PRIVATE ${KESTREL_LEAN_FLAGS})
target_link_libraries(kestrel-setup PRIVATE kestrel_shell)
set(KESTREL_SETUP_MAP ${CMAKE_CURRENT_BINARY_DIR}/kestrel-setup.map)
# base/process_start.cpp replaces the C runtime's start-up (-nostartfiles).
target_link_options(kestrel-setup PRIVATE -s -nostartfiles
  -Wl,-T,${CMAKE_CURRENT_SOURCE_DIR}/cmake/no-unwind-tables.ld -Wl,--gc-sections -Wl,-O1
  -Wl,--no-insert-timestamp -Wl,-Map=${KESTREL_SETUP_MAP})
set_property(TARGET kestrel-setup APPEND PROPERTY LINK_DEPENDS
  ${CMAKE_CURRENT_SOURCE_DIR}/cmake/no-unwind-tables.ld)
set_target_properties(kestrel-setup PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)

# A stub that reaches the package's marker window can never find its package:
# fail the build instead of shipping it. The limit is the runtime's own
# constant, so the two cannot drift apart.
set(_limit_header ${CMAKE_CURRENT_SOURCE_DIR}/package/chunk_ids.h)
file(STRINGS ${_limit_header} _limit_line REGEX "kMaxStubSize = [0-9]+")
if(NOT _limit_line MATCHES "kMaxStubSize = ([0-9]+)")
  message(FATAL_ERROR "No 'kMaxStubSize = <number>;' in ${_limit_header}")
endif()
set(KESTREL_MAX_STUB_SIZE ${CMAKE_MATCH_1})
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_limit_header})
add_custom_command(TARGET kestrel-setup POST_BUILD
  COMMAND ${CMAKE_COMMAND} -DFILE=$<TARGET_FILE:kestrel-setup> -DLIMIT=${KESTREL_MAX_STUB_SIZE}
          -P ${CMAKE_CURRENT_SOURCE_DIR}/cmake/check-size.cmake
  # Where the bytes come from, with every build (never fails the build).
  COMMAND ${CMAKE_COMMAND} -DMAP=${KESTREL_SETUP_MAP} -DFILE=$<TARGET_FILE:kestrel-setup>
          -DSOURCE_DIR=${CMAKE_CURRENT_SOURCE_DIR}
          "-DFOLDERS=${KESTREL_LAYERS};resources"
          -P ${CMAKE_CURRENT_SOURCE_DIR}/cmake/map-summary.cmake
  VERBATIM)

# The i686 programs are the ones that must start on Windows 95: every function
# they import must be on the list of those it has.
if(CMAKE_SIZEOF_VOID_P EQUAL 4)
  add_test(NAME programs_import_only_what_windows_95_has
    COMMAND ${CMAKE_COMMAND} -DOBJDUMP=${CMAKE_OBJDUMP}
            -DALLOWED=${CMAKE_CURRENT_SOURCE_DIR}/cmake/windows95-imports.txt
            "-DFILES=$<TARGET_FILE:kestrel-setup>;$<TARGET_FILE:kestrel-uninstall>"
            -P ${CMAKE_CURRENT_SOURCE_DIR}/cmake/check-imports.cmake)
endif()
