#!/usr/bin/env bash
# File edits on a really full disk: a small tmpfs is mapped into the Wine
# prefix as drive L: and the change-list test program writes texts larger than
# it there (FileEdits.AWriteThatFailsLeavesTheFileAsItWas). Skipped (exit 77)
# where this machine does not allow mounting.
#   full-disk-edit.sh WINE_ROOT TEST_EXE WORK_DIR
set -u
wine_root=$1 test_exe=$2 work=$3
wine_here=$(cd "$(dirname "$0")/../../wine" && pwd)
rm -rf "$work" && mkdir -p "$work/small"
if ! mount -t tmpfs -o size=32k tmpfs "$work/small" 2>/dev/null; then
    echo "skipped: cannot mount a small file system here"
    exit 77
fi
export KESTREL_WINE_ROOT=$wine_root
. "$wine_here/join-session.sh"
drive="$WINEPREFIX/dosdevices/l:"
cleanup() {
    rm -f "$drive"
    umount -l "$work/small" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
ln -sfn "$work/small" "$drive"
KESTREL_FULL_DRIVE='L:' "$KESTREL_WINE" "$test_exe" \
    --gtest_filter=FileEdits.AWriteThatFailsLeavesTheFileAsItWas </dev/null >"$work/out" 2>&1
code=$?
cat "$work/out"
if grep -q SKIPPED "$work/out"; then
    echo "FAIL: the test did not see the small drive"
    exit 1
fi
exit $code
