# The bottom layer, which every folder may use: memory, the run state, the
# file system, handle owners, byte order, optional system libraries, file
# operations at restart, fonts, component registration and shared-file counts
# (here because the uninstaller, which undoes them, may use only this layer),
# and the one set of calls through which everything below the wizard reaches
# the user.
list(APPEND KESTREL_PORTABLE_SOURCES
  base/run_state.cpp
  base/paths.cpp
  base/ascii_case.cpp
  base/memory_library_items.cpp
  base/user_interface.cpp
  base/decimal_text.cpp)
list(APPEND KESTREL_RUNTIME_SOURCES
  base/system_library.cpp
  base/version_library.cpp
  base/file_system.cpp
  base/restart_operations.cpp
  base/rename_open_file.cpp
  base/run_once.cpp
  base/guarded_call.cpp
  base/dll_registration.cpp
  base/fonts.cpp
  base/shared_count.cpp
  base/download_folder.cpp
  base/file_digest.cpp
  base/registry_roots.cpp)
