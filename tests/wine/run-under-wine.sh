#!/usr/bin/env bash
# ctest's emulator for Windows test programs: makes sure the build's Wine
# session is up (test discovery may run before any fixture), then runs the
# program under 64-bit Wine with the session's prefix and display.
set -u
here=$(cd "$(dirname "$0")" && pwd)
# The build folder is found from the program's path: <build>/.../prog.exe.
prog=$1
dir=$(cd "$(dirname "$prog")" && pwd)
while [ "$dir" != / ] && [ ! -f "$dir/CMakeCache.txt" ]; do dir=$(dirname "$dir"); done
export KESTREL_WINE_ROOT=${KESTREL_WINE_ROOT:-$dir/wine}
. "$here/wine-env.sh"
if [ ! -f "$KESTREL_WINE_ROOT/ready" ]; then
    "$here/wine-session.sh" start "$KESTREL_WINE_ROOT" || exit 1
fi
export DISPLAY=$(cat "$KESTREL_WINE_ROOT/display")
exec "$KESTREL_WINE" "$@"
