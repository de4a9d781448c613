list(APPEND KESTREL_RUNTIME_SOURCES
  integration/path_variables.cpp
  integration/extension_hooks.cpp
  integration/registry_keys.cpp
  integration/registry_tree.cpp
  integration/run_program.cpp
  integration/open_document.cpp
  integration/shell_link.cpp
  integration/shortcut_folder.cpp
  integration/part_fetch.cpp)
