# The bottom layer, which every folder may use: memory, the run state, handle
# owners, byte order, ASCII letter case, decimal numbers, path text, pixel sizes
# between DPIs, and the one set of calls through which everything below the
# wizard reaches the user.
list(APPEND KESTREL_PORTABLE_SOURCES
  base/run_state.cpp
  base/paths.cpp
  base/ascii_case.cpp
  base/memory_library_items.cpp
  base/user_interface.cpp
  base/decimal_text.cpp
  base/pixel_scale.cpp)
# Memory comes from the process heap on Windows, from malloc elsewhere.
if(WIN32)
  list(APPEND KESTREL_PORTABLE_SOURCES base/memory_win32.cpp)
else()
  list(APPEND KESTREL_PORTABLE_SOURCES base/memory_posix.cpp)
endif()
