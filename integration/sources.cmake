list(APPEND KESTREL_RUNTIME_SOURCES
  integration/launch_actions.cpp
  integration/plugin_library.cpp)
