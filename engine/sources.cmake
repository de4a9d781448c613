# Windows-only sources of the installation engine. Portable engine code (no
# Win32 calls) goes into KESTREL_PORTABLE_SOURCES so it is tested natively too.
list(APPEND KESTREL_PORTABLE_SOURCES
  engine/archive_reader.cpp
  engine/engine_state.cpp)
list(APPEND KESTREL_RUNTIME_SOURCES
  engine/run_installation.cpp)
