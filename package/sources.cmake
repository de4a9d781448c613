# The setup package: the container and its records, the archive stream and
# its decoders. Everything here is plain logic over files and memory, built
# natively too for tests, fuzzing and kestrel-pack.
list(APPEND KESTREL_PORTABLE_SOURCES
  package/record_checks.cpp
  package/relative_path.cpp
  package/rotate_sum.cpp
  package/registry_root_name.cpp
  package/extension_check.cpp
  package/extension_image.cpp
  package/chunk_reader.cpp
  package/chunk_walk.cpp
  package/package_digest.cpp
  package/stream_decoder.cpp
  package/decompress_frame.cpp
  package/picture_choice.cpp
  package/setup_config.cpp
  package/wizard_page.cpp
  package/variant_texts.cpp
  package/file_list.cpp
  package/setup_package.cpp
  package/package_loader.cpp)
list(APPEND KESTREL_PORTABLE_SOURCES
  package/archive_stream.cpp
  package/list_scramble.cpp
  package/change_list.cpp
  package/change_list_checks.cpp
  package/place_names.cpp
  package/program_image.cpp
  package/patch_block.cpp
  package/patch_commands.cpp
  package/uninstall_log_reader.cpp
  package/section_stream.cpp
  package/picture_table.cpp

  package/part_digests.cpp
  package/uninstall_details.cpp
  package/uninstall_log_layout.cpp)
# The package file is read through the system's calls on Windows, through
# stdio elsewhere.
if(WIN32)
  list(APPEND KESTREL_PORTABLE_SOURCES package/package_file_win32.cpp)
else()
  list(APPEND KESTREL_PORTABLE_SOURCES package/package_file_posix.cpp)
endif()
