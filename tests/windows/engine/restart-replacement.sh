#!/usr/bin/env bash
# A file in use is replaced at the next restart: the installer schedules the
# rename (exit code -2, seen as 254), the rename is listed in the registry,
# and a simulated restart of the Wine prefix carries it out.
#   restart-replacement.sh WINE_ROOT KESTREL_PACK_EXE STUB_EXE HOLD_FILE_EXE WORK_DIR
set -u
wine_root=$1 pack=$2 stub=$3 hold=$4 work=$5
wine_here=$(cd "$(dirname "$0")/../../wine" && pwd)
export KESTREL_WINE_ROOT=$wine_root
. "$wine_here/join-session.sh"
. "$wine_here/restart-steps.sh"
rm -rf "$work" && mkdir -p "$work/files"

target_windows='C:\KestrelRestartTest'
target="$WINEPREFIX/drive_c/KestrelRestartTest"
rm -rf "$target" && mkdir -p "$target"

printf 'new contents\n' >"$work/files/data.txt"
cat >"$work/kestrel.toml" <<TOML
[product]
name = "Kestrel Restart Test"
[setup]
unattended = true
uninstaller = false
[[variant]]
folder = 'C:\\KestrelRestartTest'
[[variant.file]]
source = "files/data.txt"
destination = "data.txt"
TOML
"$KESTREL_WINE" "$pack" build "$work/kestrel.toml" --stub "$stub" -o "$work/setup.exe" \
    </dev/null >"$work/pack.out" 2>&1 || { cat "$work/pack.out"; fail "kestrel-pack"; }

printf 'old contents\n' >"$target/data.txt"
hold_file "$target_windows\\data.txt"

"$KESTREL_WINE" "$work/setup.exe" </dev/null >"$work/setup.out" 2>&1
code=$?
release_file
[ $code -eq 254 ] || fail "the installer exited with $code, expected 254 (-2: restart needed)"
grep -qx 'old contents' "$target/data.txt" || fail "the file in use was changed before the restart"
temp=$(ls "$target" | grep -F '.$$A' || true)
[ -n "$temp" ] || fail "no temp file waits for the restart: $(ls "$target")"

pending_renames >"$work/pending.out"
grep -qi 'KestrelRestartTest\\data.\$\$A' "$work/pending.out" ||
    fail "the rename is not listed: $(cat "$work/pending.out")"

restart
rejoin
grep -qx 'new contents' "$target/data.txt" || fail "after the restart data.txt holds: $(cat "$target/data.txt")"
[ "$(ls "$target")" = "data.txt" ] || fail "left behind after the restart: $(ls "$target")"
echo "ok: replaced at the restart"
rm -rf "$target" "$work"
