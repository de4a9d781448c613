#!/usr/bin/env bash
# File edits on a really full disk: a small tmpfs is mapped into the Wine
# prefix as drive L: and the change-list test program writes texts larger than
# it there (FileEdits.AWriteThatFailsLeavesTheFileAsItWas). Skipped (exit 77)
# where this machine does not allow mounting.
#   full-disk-edit.sh WINE_ROOT TEST_EXE WORK_DIR
set -u
wine_root=$1 test_exe=$2 work=$3
rm -rf "$work" && mkdir -p "$work"
export KESTREL_WINE_ROOT=$wine_root
. "$(dirname "$0")/../../wine/small-drive.sh"
use_small_drive 32k l
KESTREL_FULL_DRIVE='L:' "$KESTREL_WINE" "$test_exe" \
    --gtest_filter=FileEdits.AWriteThatFailsLeavesTheFileAsItWas </dev/null >"$work/out" 2>&1
code=$?
cat "$work/out"
if grep -q SKIPPED "$work/out"; then
    echo "FAIL: the test did not see the small drive"
    exit 1
fi
exit $code
