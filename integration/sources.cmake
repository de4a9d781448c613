list(APPEND KESTREL_RUNTIME_SOURCES
  integration/launch_actions.cpp
  integration/plugin_library.cpp
  integration/path_variables.cpp
  integration/extension_hooks.cpp)
