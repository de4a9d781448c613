#!/usr/bin/env bash
# A program that has to wait for the restart runs after it, once: the
# installer, finding a file in use, schedules its replacement, leaves a copy
# of itself in the temp folder registered in RunOnce to continue after the
# restart, and exits with -2 (seen as 254). A simulated restart of the Wine
# prefix carries out the rename and runs the copy, which starts the program
# and schedules its own deletion for the restart after that.
#   restart-continuation.sh WINE_ROOT KESTREL_PACK_EXE STUB_EXE HOLD_FILE_EXE RECORDER_EXE WORK_DIR
set -u
wine_root=$1 pack=$2 stub=$3 hold=$4 recorder=$5 work=$6
wine_here=$(cd "$(dirname "$0")/../../wine" && pwd)
export KESTREL_WINE_ROOT=$wine_root
. "$wine_here/join-session.sh"
. "$wine_here/restart-steps.sh"
rm -rf "$work" && mkdir -p "$work/files"

target_windows='C:\KestrelContinuationTest'
target="$WINEPREFIX/drive_c/KestrelContinuationTest"
rm -rf "$target" && mkdir -p "$target"

# The RunOnce values of this prefix, in both registry views (an i686
# installer writes below Wow6432Node).
run_once() {
    local view
    for view in 'Software' 'Software\Wow6432Node'; do
        "$KESTREL_WINE" reg query "HKLM\\$view\\Microsoft\\Windows\\CurrentVersion\\RunOnce" \
            </dev/null 2>/dev/null | tr -d '\r'
    done
}
# A new session in a young prefix may carry out the pending renames again,
# so what a restart left pending is read before rejoining.

# The recorder appends its name and arguments to the file named in its
# environment; the restart's programs inherit the environment of wineboot.
export KESTREL_LAUNCH_LOG="Z:${work//\//\\}\\launches.log"
launches="$work/launches.log"

printf 'new contents\n' >"$work/files/data.txt"
cp "$recorder" "$work/files/finish.exe"
cat >"$work/kestrel.toml" <<TOML
[product]
name = "Kestrel Continuation Test"
[setup]
unattended = true
uninstaller = false
[[variant]]
folder = 'C:\\KestrelContinuationTest'
[[variant.file]]
source = "files/data.txt"
destination = "data.txt"
[[variant.file]]
source = "files/finish.exe"
destination = "finish.exe"
run = { stage = "after-install", arguments = "after-restart", wait = true, after-restart = true }
TOML
"$KESTREL_WINE" "$pack" build "$work/kestrel.toml" --stub "$stub" -o "$work/setup.exe" \
    </dev/null >"$work/pack.out" 2>&1 || { cat "$work/pack.out"; fail "kestrel-pack"; }

# Leftovers of an earlier failed run would be taken for this run's.
run_once | grep -qi 'VellLaunch' && fail "RunOnce is not empty before the test: $(run_once)"

# Copies of the installer already in the temp folder, left by other tests.
temp_windows=$("$KESTREL_WINE" cmd /c echo %TEMP% </dev/null 2>/dev/null | tr -d '\r')
temp=$("$KESTREL_WINE" winepath -u "$temp_windows" </dev/null 2>/dev/null | tr -d '\r')
[ -d "$temp" ] || fail "no temp folder: $temp_windows"
copies() { ls "$temp" | grep -i '^_inst[0-9]*\.exe$'; }
copies >"$work/copies-before"

printf 'old contents\n' >"$target/data.txt"
hold_file "$target_windows\\data.txt"

"$KESTREL_WINE" "$work/setup.exe" </dev/null >"$work/setup.out" 2>&1
code=$?
release_file
[ $code -eq 254 ] || fail "the installer exited with $code, expected 254 (-2: restart needed)"
grep -qx 'old contents' "$target/data.txt" || fail "the file in use was changed before the restart"
[ -f "$target/finish.exe" ] || fail "finish.exe was not installed: $(ls "$target")"
[ ! -e "$launches" ] || fail "the program ran before the restart: $(cat "$launches")"

pending_renames >"$work/pending.out"
grep -qi 'KestrelContinuationTest\\data.\$\$A' "$work/pending.out" ||
    fail "the rename is not listed: $(cat "$work/pending.out")"

# One value, VellLaunch000, naming a copy in the temp folder with /B1 /DEL.
run_once >"$work/runonce.out"
[ "$(grep -c 'VellLaunch' "$work/runonce.out")" -eq 1 ] ||
    fail "expected one RunOnce value: $(cat "$work/runonce.out")"
command=$(grep 'VellLaunch000' "$work/runonce.out" | sed 's/.*REG_SZ *//')
copy_windows=$(printf '%s' "$command" | sed -n 's/^"\([^"]*\)" \/B1 \/DEL$/\1/p')
[ -n "$copy_windows" ] || fail "unexpected continuation command: $(cat "$work/runonce.out")"
copy=$("$KESTREL_WINE" winepath -u "$copy_windows" </dev/null 2>/dev/null | tr -d '\r')
[ "$(dirname "$copy")" -ef "$temp" ] || fail "the copy $copy_windows is not in the temp folder $temp_windows"
[ -f "$copy" ] || fail "the copy $copy_windows is missing"

restart
# The copy cannot delete its own running file: it lists it for the next
# restart.
pending_renames >"$work/pending.out"
rejoin
grep -qiF "$(basename "$copy_windows")" "$work/pending.out" ||
    fail "the copy is not listed for deletion: $(cat "$work/pending.out")"
grep -qx 'new contents' "$target/data.txt" || fail "after the restart data.txt holds: $(cat "$target/data.txt")"
[ -f "$launches" ] || fail "the program did not run after the restart"
[ "$(tr -d '\r' <"$launches")" = 'finish.exe|after-restart' ] ||
    fail "expected one run of finish.exe, the log holds: $(cat "$launches")"
run_once | grep -qi 'VellLaunch' && fail "the RunOnce value was left: $(run_once)"

restart
rejoin
[ ! -e "$copy" ] || fail "the copy $copy_windows is left in the temp folder"
copies | cmp -s - "$work/copies-before" || fail "a copy is left in the temp folder: $(copies)"
[ "$(tr -d '\r' <"$launches")" = 'finish.exe|after-restart' ] ||
    fail "the program ran again at the second restart: $(cat "$launches")"
[ "$(ls "$target")" = "$(printf 'data.txt\nfinish.exe')" ] || fail "left in the folder: $(ls "$target")"
echo "ok: continued after the restart"
rm -rf "$target" "$work"
