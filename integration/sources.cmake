# System work that the installer alone does: path variables, registry and
# shell links, programs to run, the extension library's hooks, the download
# folder and fetching parts, the version library. Windows-only.
list(APPEND KESTREL_RUNTIME_SOURCES
  integration/install_scope.cpp
  integration/path_variables.cpp
  integration/extension_hooks.cpp
  integration/registry_keys.cpp
  integration/registry_tree.cpp
  integration/run_program.cpp
  integration/open_document.cpp
  integration/shell_link.cpp
  integration/shortcut_folder.cpp
  integration/part_fetch.cpp
  integration/download_folder.cpp
  integration/version_library.cpp)
