#!/usr/bin/env bash
# A really full disk: a small tmpfs is mapped into the Wine prefix as drive K:
# and the installer writes a file larger than it there. The file goes to a
# folder of its own on K: while the installation folder (whose drive the space
# check measures) lies on C:, so the shortage shows only while writing. Expected: exit code 20
# ("Disk full!"), the old file whole, and no temp file left on the drive.
# Skipped (exit 77) where this machine does not allow mounting.
#   full-disk.sh WINE_ROOT KESTREL_PACK_EXE STUB_EXE WORK_DIR
set -u
wine_root=$1 pack=$2 stub=$3 work=$4
rm -rf "$work" && mkdir -p "$work/files"
export KESTREL_WINE_ROOT=$wine_root
. "$(dirname "$0")/../../wine/small-drive.sh"
# The installation folder on drive C: goes too when the test ends.
use_small_drive 256k k "$wine_root/prefix/drive_c/KestrelFullDiskTest"

head -c 600000 /dev/urandom >"$work/files/big.bin"
cat >"$work/kestrel.toml" <<TOML
[product]
name = "Kestrel Full Disk Test"
[setup]
unattended = true
[[variant]]
folder = 'C:\\KestrelFullDiskTest'
[[variant.file]]
source = "files/big.bin"
destination = "big.bin"
folder = "custom"
custom-folder = 'K:\\Product'
TOML
"$KESTREL_WINE" "$pack" build "$work/kestrel.toml" --stub "$stub" -o "$work/setup.exe" \
    </dev/null >"$work/pack.out" 2>&1 || { cat "$work/pack.out"; exit 1; }
mkdir -p "$work/small/Product"
printf 'old contents\n' >"$work/small/Product/big.bin"

"$KESTREL_WINE" "$work/setup.exe" </dev/null >"$work/setup.out" 2>&1
code=$?
status=0
[ $code -eq 20 ] || { echo "FAIL: exit code $code, expected 20 (disk full)"; status=1; }
grep -qx 'old contents' "$work/small/Product/big.bin" || { echo "FAIL: the old file was changed"; status=1; }
left=$(ls "$work/small/Product")
[ "$left" = "big.bin" ] || { echo "FAIL: left on the drive: $left"; status=1; }
[ $status -eq 0 ] && echo "ok: disk full reported, nothing left behind"
exit $status
