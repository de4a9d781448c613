# Steps shared by the scripts that test what happens at a restart, sourced
# after join-session.sh. They expect $hold (the file holder program), $work
# (the script's own folder) and $wine_root, and set $holder.

fail() { echo "FAIL: $*"; "$KESTREL_WINE" cmd /c exit </dev/null >/dev/null 2>&1; exit 1; }

# Keeps the Windows path $1 open, sharing reading only, as a running program
# holds its files, until release_file.
hold_file() {
    rm -f "$work/ready" "$work/release"
    "$KESTREL_WINE" "$hold" "$1" "Z:${work//\//\\}\\ready" "Z:${work//\//\\}\\release" \
        </dev/null >/dev/null 2>&1 &
    holder=$!
    for _ in $(seq 1 200); do [ -f "$work/ready" ] && break; sleep 0.05; done
    [ -f "$work/ready" ] || fail "the file holder did not start"
}
release_file() {
    touch "$work/release"
    wait "$holder"
}

pending_renames() {
    "$KESTREL_WINE" reg query 'HKLM\System\CurrentControlSet\Control\Session Manager' \
        /v PendingFileRenameOperations </dev/null 2>&1
}

# wineboot -r plays the restart; the session is then started anew, as after a
# real one.
restart() { "$KESTREL_WINE" wineboot -r </dev/null >/dev/null 2>&1; }
rejoin() { "$wine_here/wine-session.sh" start "$wine_root" >/dev/null 2>&1; }
