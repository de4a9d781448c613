# The setup runtime: the stub program to which kestrel-pack appends a package.
# Its Windows-only parts form a library so that the Windows tests can call them.
add_library(kestrel_runtime STATIC ${KESTREL_RUNTIME_SOURCES})
target_compile_options(kestrel_runtime PRIVATE ${KESTREL_LEAN_FLAGS})
target_compile_definitions(kestrel_runtime PUBLIC WIN32_LEAN_AND_MEAN NOMINMAX)
target_link_libraries(kestrel_runtime PUBLIC kestrel_core
  ole32 comctl32 user32 gdi32 advapi32 shell32 kernel32)
# The package reader calls back into the windowing side (message pump, message
# box, default folder); the two static libraries resolve each other.
target_link_libraries(kestrel_core PUBLIC kestrel_runtime)

add_executable(kestrel-setup WIN32 shell/win_main.cpp resources/runtime.rc)
# The version resource carries the project version; kestrel-pack reads it to
# know the runtime.
set_source_files_properties(resources/runtime.rc PROPERTIES COMPILE_DEFINITIONS
  "KESTREL_VERSION_MAJOR=${PROJECT_VERSION_MAJOR};KESTREL_VERSION_MINOR=${PROJECT_VERSION_MINOR};KESTREL_VERSION_PATCH=${PROJECT_VERSION_PATCH}")
target_compile_options(kestrel-setup PRIVATE ${KESTREL_LEAN_FLAGS})
target_link_libraries(kestrel-setup PRIVATE kestrel_runtime)
target_link_options(kestrel-setup PRIVATE -s -Wl,--gc-sections -Wl,-O1
  -Wl,--no-insert-timestamp)
set_target_properties(kestrel-setup PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)

# A stub that reaches the package's marker window can never find its package:
# fail the build instead of shipping it.
add_custom_command(TARGET kestrel-setup POST_BUILD
  COMMAND ${CMAKE_COMMAND} -DFILE=$<TARGET_FILE:kestrel-setup> -DLIMIT=199994
          -P ${CMAKE_CURRENT_SOURCE_DIR}/cmake/check-size.cmake
  VERBATIM)
