#!/usr/bin/env bash
# Configures and builds the three builds of the tree:
#   build/native  (clang)   portable code, kestrel-pack, native tests, fuzzing
#   build/win64             runtime, kestrel-pack.exe, Windows tests (run under Wine)
#   build/win32             the same for the 32-bit target (run under 32-bit Wine)
# Usage: scripts/build.sh [native|win64|win32 ...]   (default: all three)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
builds=("$@")
[ ${#builds[@]} -gt 0 ] || builds=(native win64 win32)
jobs=$(nproc)

configure() {
    local dir=$1
    shift
    if [ ! -f "$dir/build.ninja" ]; then
        cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release "$@" >/dev/null
    fi
}

for b in "${builds[@]}"; do
    dir=$root/build/$b
    case $b in
    native)
        configure "$dir" -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 ;;
    win64)
        configure "$dir" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-x86_64-w64-mingw32.cmake" ;;
    win32)
        configure "$dir" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-i686-w64-mingw32.cmake" ;;
    *)
        echo "build.sh: unknown build '$b' (native, win64 or win32)" >&2
        exit 2 ;;
    esac
    echo "== building $b"
    cmake --build "$dir" -j "$jobs"
done
