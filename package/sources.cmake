# The setup package: the container and its records. Everything here is plain
# logic over files and memory (the portable sources are listed in the top
# CMakeLists.txt, in kestrel_core); the archive stream is read here too.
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
