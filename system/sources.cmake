# Windows operations that the installer and the uninstaller share: the
# installer does them and the uninstaller undoes them (files, operations at
# restart, RunOnce names, fonts, shared-file counts, component registration,
# registry roots), or both need them (optional system libraries, SHA-256 of
# files). Windows-only: the native build has nothing to compile here.
list(APPEND KESTREL_RUNTIME_SOURCES
  system/system_library.cpp
  system/file_system.cpp
  system/restart_operations.cpp
  system/rename_open_file.cpp
  system/run_once.cpp
  system/guarded_call.cpp
  system/dll_registration.cpp
  system/fonts.cpp
  system/shared_count.cpp
  system/file_digest.cpp
  system/registry_roots.cpp
  system/shell_folder.cpp
  system/system_error_text.cpp
  system/activity_log.cpp)
