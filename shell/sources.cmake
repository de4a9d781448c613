# Windows-only sources of the installer shell (the entry point is added by
# cmake/runtime.cmake).
list(APPEND KESTREL_RUNTIME_SOURCES
  shell/runtime_init.cpp
  shell/unattended_interface.cpp
  shell/plugin_start.cpp
  shell/main_window.cpp
  shell/background_painter.cpp
  shell/background_fill.cpp
  shell/after_restart.cpp
  shell/relaunch_copy.cpp)
# The background's gradient colours and picture placement: plain arithmetic,
# checked natively.
list(APPEND KESTREL_PORTABLE_SOURCES
  shell/gradient_colours.cpp
  shell/picture_placement.cpp)
