# Windows-only sources of the setup package (the portable ones are in the top
# CMakeLists.txt, in kestrel_core).
list(APPEND KESTREL_RUNTIME_SOURCES
  package/destination.cpp
  package/default_folder.cpp)
