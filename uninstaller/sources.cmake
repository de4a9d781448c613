# The uninstaller's portable part: forming the paths its log names (the log
# itself is read by package/uninstall_log_reader), its switches and texts.
# Built natively for tests and fuzzing too.
set(KESTREL_UNINSTALL_PORTABLE_SOURCES
  uninstaller/logged_paths.cpp
  uninstaller/uninstall_switches.cpp
  uninstaller/uninstall_text_section.cpp)
