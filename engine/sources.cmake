# Sources of the installation engine. Portable engine code (no Win32 calls)
# goes into KESTREL_PORTABLE_SOURCES so it is tested natively and fuzzed too.
list(APPEND KESTREL_PORTABLE_SOURCES
  engine/decompress_entry.cpp
  engine/engine_state.cpp
  engine/entry_data.cpp
  engine/pattern_search.cpp)
list(APPEND KESTREL_RUNTIME_SOURCES
  engine/destination.cpp
  engine/default_folder.cpp
  engine/temp_files.cpp
  engine/output_file.cpp
  engine/message_text.cpp
  engine/progress_report.cpp
  engine/downloads.cpp
  engine/folder_checks.cpp
  engine/version_check.cpp
  engine/other_variants.cpp
  engine/package_check.cpp
  engine/pre_install_checks.cpp
  engine/temp_beside.cpp
  engine/file_placement.cpp
  engine/component_registration.cpp
  engine/deferred_files.cpp
  engine/entry_file_times.cpp
  engine/apply_patch.cpp
  engine/install_step.cpp
  engine/uninstall_log.cpp
  engine/entry_shortcuts.cpp
  engine/list_file.cpp
  engine/list_text.cpp
  engine/variant_list.cpp
  engine/remember_folder.cpp
  engine/ini_list.cpp
  engine/registry_list.cpp
  engine/file_edits.cpp
  engine/installed_files_log.cpp
  engine/uninstaller_file.cpp
  engine/uninstall_registration.cpp
  engine/complete_installation.cpp
  engine/launch_stage.cpp
  engine/cancel_installation.cpp
  engine/run_installation.cpp
  engine/extension_library.cpp)
