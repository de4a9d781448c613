# The uninstaller's portable part: finding and reading the uninstall log and
# forming the paths it names. Built natively for tests and fuzzing too.
set(KESTREL_UNINSTALL_PORTABLE_SOURCES
  uninstaller/program_image.cpp
  uninstaller/uninstall_log_reader.cpp
  uninstaller/logged_paths.cpp
  uninstaller/uninstall_switches.cpp
  uninstaller/uninstall_text_section.cpp)
