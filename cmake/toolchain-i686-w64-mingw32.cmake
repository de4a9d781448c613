# Cross build for i686 Windows with Debian's mingw-w64 (posix threading flavour,
# which GoogleTest needs). Test programs run under Wine's 64-bit launcher,
# which starts 32-bit programs through the 32-bit loader (wine32, run by qemu).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(KESTREL_TRIPLE i686-w64-mingw32)
set(CMAKE_C_COMPILER ${KESTREL_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${KESTREL_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${KESTREL_TRIPLE}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${KESTREL_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
# ctest starts every test program through this wrapper, which points Wine at
# the build's private prefix and display.
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../tests/wine/run-under-wine.sh)
