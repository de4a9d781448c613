# Windows-only sources of the installer shell (the entry point is added by
# cmake/runtime.cmake).
list(APPEND KESTREL_RUNTIME_SOURCES
  shell/runtime_init.cpp
  shell/extension_start.cpp
  shell/unattended_interface.cpp
  shell/main_window.cpp
  shell/background_painter.cpp
  shell/background_fill.cpp
  shell/after_restart.cpp
  shell/relaunch_copy.cpp
  shell/run_log.cpp)
# The background's gradient colours and picture placement: plain arithmetic,
# checked natively.
list(APPEND KESTREL_PORTABLE_SOURCES
  shell/gradient_colours.cpp
  shell/picture_placement.cpp)
# The command line's switches and the running Windows version's mask: plain
# text and numbers, checked natively.
list(APPEND KESTREL_PORTABLE_SOURCES
  shell/command_line.cpp
  shell/os_version.cpp)
