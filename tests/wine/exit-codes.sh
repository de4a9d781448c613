#!/usr/bin/env bash
# The installer as Linux sees it under Wine: exit codes arrive modulo 256, so
# -1 reads as 255. Builds the example product with the Windows kestrel-pack.exe,
# in its unattended form, then runs a complete, a cut and an empty installer.
# The cut one carries kestrel-pack's digest of the package, so it is reported
# as a damaged setup program (36) rather than as one that cannot load (-1).
#   exit-codes.sh WINE_ROOT KESTREL_PACK_EXE STUB_EXE MANIFEST WORK_DIR
set -u
wine_root=$1 pack=$2 stub=$3 manifest=$4 work=$5
export KESTREL_WINE_ROOT=$wine_root
. "$(dirname "$0")/join-session.sh"
rm -rf "$work" && mkdir -p "$work"
failures=0

expect() {  # expect NAME CODE COMMAND...
    local name=$1 want=$2
    shift 2
    "$@" </dev/null >"$work/$name.out" 2>&1
    local got=$?
    if [ "$got" -eq "$want" ]; then
        echo "ok: $name exited with $got"
    else
        echo "FAIL: $name exited with $got, expected $want"
        sed 's/^/    /' "$work/$name.out"
        failures=$((failures + 1))
    fi
}

# The example is a wizard installer; the exit codes are those of its
# unattended form, which needs no one at the screen.
cp -r "$(dirname "$manifest")" "$work/product"
sed -i 's/^unattended = false/unattended = true/' "$work/product/$(basename "$manifest")"
expect pack 0 "$KESTREL_WINE" "$pack" build "$work/product/$(basename "$manifest")" --stub "$stub" -o "$work/setup.exe"
size=$(stat -c %s "$work/setup.exe" 2>/dev/null || echo 0)
head -c $((size - 1)) "$work/setup.exe" >"$work/cut.exe"
cp "$stub" "$work/bare.exe"
expect complete 0 "$KESTREL_WINE" "$work/setup.exe"
expect cut-in-archive 36 "$KESTREL_WINE" "$work/cut.exe"
expect no-package 255 "$KESTREL_WINE" "$work/bare.exe"
expect missing-package-file 255 "$KESTREL_WINE" "$work/bare.exe" "/S$work/nothing-here.bin"
rm -rf "$work"
[ $failures -eq 0 ]
