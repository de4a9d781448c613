#!/usr/bin/env bash
# A file in use at uninstall goes at the next restart: the uninstaller, run
# with /S while another program holds an installed file open without delete
# sharing, removes the rest, lists that file in the registry's pending
# renames and exits with 4 (restart needed); a simulated restart of the Wine
# prefix then deletes it.
#   restart-removal.sh WINE_ROOT KESTREL_PACK_EXE STUB_EXE HOLD_FILE_EXE WORK_DIR
# The uninstaller is the one kestrel-pack takes from beside the stub.
set -u
wine_root=$1 pack=$2 stub=$3 hold=$4 work=$5
wine_here=$(cd "$(dirname "$0")/../../wine" && pwd)
export KESTREL_WINE_ROOT=$wine_root
. "$wine_here/join-session.sh"
. "$wine_here/restart-steps.sh"
rm -rf "$work" && mkdir -p "$work/files"

product='Kestrel Uninstall Restart Test'
target_windows='C:\KestrelUninstallRestartTest'
target="$WINEPREFIX/drive_c/KestrelUninstallRestartTest"
rm -rf "$target"

# Whether the product's registration is there, in either registry view (an
# i686 installer writes below Wow6432Node).
registered() {
    local view
    for view in 'Software' 'Software\Wow6432Node'; do
        "$KESTREL_WINE" reg query "HKLM\\$view\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\$product" \
            </dev/null >/dev/null 2>&1 && return 0
    done
    return 1
}

printf 'busy\n' >"$work/files/busy.txt"
printf 'idle\n' >"$work/files/idle.txt"
cat >"$work/kestrel.toml" <<TOML
[product]
name = "$product"
[setup]
unattended = true
[[variant]]
folder = 'C:\\KestrelUninstallRestartTest'
[[variant.file]]
source = "files/busy.txt"
destination = "busy.txt"
[[variant.file]]
source = "files/idle.txt"
destination = "idle.txt"
TOML
"$KESTREL_WINE" "$pack" build "$work/kestrel.toml" --stub "$stub" -o "$work/setup.exe" \
    </dev/null >"$work/pack.out" 2>&1 || { cat "$work/pack.out"; fail "kestrel-pack"; }
"$KESTREL_WINE" "$work/setup.exe" </dev/null >"$work/setup.out" 2>&1 ||
    fail "the installer exited with $?"
[ -f "$target/busy.txt" ] && [ -f "$target/Uninstall.exe" ] ||
    fail "not installed: $(ls "$target" 2>&1)"
registered || fail "the product is not registered"

hold_file "$target_windows\\busy.txt"

"$KESTREL_WINE" "$target/Uninstall.exe" /S </dev/null >"$work/uninstall.out" 2>&1
code=$?
release_file
[ $code -eq 4 ] || fail "the uninstaller exited with $code, expected 4 (restart needed)"
[ -f "$target/busy.txt" ] || fail "the file in use is gone before the restart"
[ ! -e "$target/idle.txt" ] || fail "idle.txt, not in use, was left"
registered && fail "the registration was left"

pending_renames >"$work/pending.out"
grep -qi 'KestrelUninstallRestartTest\\busy\.txt' "$work/pending.out" ||
    fail "the removal is not listed: $(cat "$work/pending.out")"

restart
rejoin
[ ! -e "$target/busy.txt" ] || fail "busy.txt is still there after the restart"
[ ! -e "$target/Uninstall.exe" ] || fail "the uninstaller is still there after the restart"
echo "ok: removed at the restart"
rm -rf "$target" "$work"
