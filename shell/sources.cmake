# Windows-only sources of the installer shell (the entry point is added by
# cmake/runtime.cmake).
list(APPEND KESTREL_RUNTIME_SOURCES
  shell/runtime_init.cpp
  shell/feature_support.cpp
  shell/main_window.cpp
  shell/background_painter.cpp
  shell/after_restart.cpp
  shell/relaunch_copy.cpp)
