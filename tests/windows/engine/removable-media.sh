#!/usr/bin/env bash
# Installing from a CD-ROM: a folder is mapped into the Wine prefix as a drive
# of type "cdrom" and an unattended installer whose one file has a wrong
# checksum is run from it with /R, with a temp folder that holds a blank.
# Expected: the installer copies itself to the temp folder as _inst<n>.exe,
# starts the copy and exits with 0 at once; the copy schedules its own deletion
# at the next restart and installs the file, which it can only do when /R
# reached it (without it the run ends with error 21 and installs nothing).
# The drive type takes effect when the wineserver starts, so the test restarts
# the shared session (before and after) and must run alone.
# Both programs write to one /LOG= file; the test waits for the copy's last
# line there rather than for a fixed time, and shows the log when it fails.
# Skipped (exit 77) where Wine does not present the drive as a CD-ROM.
#   removable-media.sh WINE_ROOT STUB_EXE FIXTURE_EXE WORK_DIR
set -u
wine_root=$1 stub=$2 fixture=$3 work=$4
wine_here=$(cd "$(dirname "$0")/../../wine" && pwd)
export KESTREL_WINE_ROOT=$wine_root
. "$wine_here/join-session.sh"
drives_key='HKLM\Software\Wine\Drives'
session_manager='HKLM\System\CurrentControlSet\Control\Session Manager'
target_windows='C:\KestrelRemovableMediaTest'
target="$WINEPREFIX/drive_c/KestrelRemovableMediaTest"
wait_seconds=120
drive_type_cdrom=5

letter=
for l in r s t u v w x y; do
    [ -e "$WINEPREFIX/dosdevices/$l:" ] || [ -L "$WINEPREFIX/dosdevices/$l:" ] || { letter=$l; break; }
done
[ -n "$letter" ] || { echo "FAIL: no free drive letter in the prefix"; exit 1; }
drive="$WINEPREFIX/dosdevices/$letter:"
root="${letter^^}:\\"

restart_session() {
    "$KESTREL_WINESERVER" -k </dev/null >/dev/null 2>&1
    "$KESTREL_WINESERVER" -w </dev/null >/dev/null 2>&1
    "$wine_here/wine-session.sh" start "$wine_root" >/dev/null 2>&1
}
cleanup() {
    rm -f "$drive"
    "$KESTREL_WINE" reg delete "$drives_key" /v "$letter:" /f </dev/null >/dev/null 2>&1
    restart_session
    rm -rf "$work" "$target"
}
trap cleanup EXIT

rm -rf "$work" "$target" && mkdir -p "$work/cd" "$work/temp dir"
temp_windows="Z:${work//\//\\}\\temp dir"
log="$work/run.log"
log_windows="Z:${work//\//\\}\\run.log"
ln -sfn "$work/cd" "$drive"
"$KESTREL_WINE" reg add "$drives_key" /v "$letter:" /t REG_SZ /d cdrom /f </dev/null >/dev/null 2>&1
restart_session
"$KESTREL_WINE" "$fixture" drive-type "$root" </dev/null >"$work/drive.out" 2>&1
type=$?
if [ $type -ne $drive_type_cdrom ]; then
    echo "skipped: Wine does not present $root as a CD-ROM ($(cat "$work/drive.out"))"
    exit 77
fi

"$KESTREL_WINE" "$fixture" setup "$stub" "Z:${work//\//\\}\\cd\\setup.exe" "$target_windows" \
    </dev/null >"$work/fixture.out" 2>&1 || { cat "$work/fixture.out"; echo "FAIL: no installer"; exit 1; }

# TMP and TEMP are set inside the Windows process: Wine does not take them
# from the Linux environment.
"$KESTREL_WINE" cmd /c "set TMP=$temp_windows&& set TEMP=$temp_windows&& ${root}setup.exe /R /LOG=$log_windows" \
    </dev/null >"$work/setup.out" 2>&1
code=$?
status=0
fail() { echo "FAIL: $*"; status=1; }
[ $code -eq 0 ] || fail "the installer on the CD-ROM exited with $code, expected 0"

# The original ends its log with one exit line and the copy with another.
for _ in $(seq 1 $((wait_seconds * 10))); do
    [ "$(grep -c 'Exit code' "$log" 2>/dev/null)" -ge 2 ] && break
    sleep 0.1
done
copies=$(ls "$work/temp dir")
[ "$copies" = "_inst1.exe" ] || fail "the temp folder holds '$copies', expected the copy _inst1.exe"
copy="$work/temp dir/_inst1.exe"
if [ -f "$copy" ]; then
    size=$(stat -c %s "$copy")
    [ "$size" -lt "$(stat -c %s "$work/cd/setup.exe")" ] &&
        cmp -s -n "$size" "$copy" "$work/cd/setup.exe" ||
        fail "the copy is not the installer program without its archive"
fi
grep -qx 'installed from the CD-ROM' "$target/data.txt" 2>/dev/null ||
    fail "the copy installed nothing within ${wait_seconds}s: /R did not reach it"
"$KESTREL_WINE" reg query "$session_manager" /v PendingFileRenameOperations \
    </dev/null >"$work/pending.out" 2>&1
grep -qiF 'temp dir\_inst1.exe' "$work/pending.out" ||
    fail "the copy did not schedule its own deletion: $(cat "$work/pending.out")"
if [ $status -eq 0 ]; then
    echo "ok: installed from the CD-ROM by the temp copy, with /R"
else
    echo "--- the installer's output:"; cat "$work/setup.out"
    echo "--- the log of both runs:"; cat "$log" 2>/dev/null
    echo "--- the Windows processes:"
    "$KESTREL_WINE" tasklist </dev/null 2>/dev/null | tr -d '\r' | grep -iv 'tasklist\|conhost'
fi
exit $status
