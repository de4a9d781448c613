#!/usr/bin/env bash
# The whole installer with downloaded parts: fetched over HTTP from a server on
# the loopback address and copied from a "FILE://" location written with
# forward slashes, installed byte for byte, each part fetched once and not
# kept in the Internet cache; a part changed or cut short on the server ends
# the run with error 16 before any file is installed; the download folder is
# gone when the installer has ended.
#   downloads.sh WINE_ROOT KESTREL_PACK_EXE STUB_EXE WORK_DIR
set -u
wine_root=$1 pack=$2 stub=$3 work=$4
wine_here=$(cd "$(dirname "$0")/../../wine" && pwd)
export KESTREL_WINE_ROOT=$wine_root
. "$wine_here/join-session.sh"
rm -rf "$work" && mkdir -p "$work/files" "$work/served"

server=
cleanup() { [ -n "$server" ] && kill "$server" 2>/dev/null; }
trap cleanup EXIT
fail() { echo "FAIL: $*"; exit 1; }

target_windows='C:\\KestrelDownloadTest'
target="$WINEPREFIX/drive_c/KestrelDownloadTest"
head -c 60000 /dev/urandom >"$work/files/big.bin"
seq 1 3000 >"$work/files/list.txt"
printf 'from the archive\n' >"$work/files/small.txt"

port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
python3 -m http.server --bind 127.0.0.1 --directory "$work/served" "$port" \
    </dev/null >"$work/server.log" 2>&1 &
server=$!
for _ in $(seq 1 100); do
    python3 -c "import urllib.request; urllib.request.urlopen('http://127.0.0.1:$port/')" \
        2>/dev/null && break
    sleep 0.1
done

# Each run gets a temp folder of its own, so that the download folders of
# tests running beside this one are not taken for its own.
temp="$work/temp"
temp_windows="Z:${temp//\//\\}"

# build NAME URL PARTS_DIR: a setup program whose big.bin and list.txt are downloaded.
build() {
    cat >"$work/$1.toml" <<TOML
[product]
name = "Kestrel Download Test"
[setup]
unattended = true
uninstaller = false
download-url = "$2"
[[variant]]
folder = '$target_windows'
[[variant.file]]
source = "files/small.txt"
destination = "small.txt"
[[variant.file]]
source = "files/big.bin"
destination = "big.bin"
download = true
[[variant.file]]
source = "files/list.txt"
destination = "list.txt"
download = true
TOML
    "$KESTREL_WINE" "$pack" build "$work/$1.toml" --stub "$stub" -o "$work/$1.exe" --parts "$3" \
        </dev/null >"$work/$1.pack.out" 2>&1 || { cat "$work/$1.pack.out"; fail "kestrel-pack $1"; }
}

# install NAME: runs the setup program; its exit code in $code.
install() {
    rm -rf "$target" "$temp" && mkdir -p "$temp"
    "$KESTREL_WINE" cmd /c "set TMP=$temp_windows&& set TEMP=$temp_windows&& Z:${work//\//\\}\\$1.exe" \
        </dev/null >"$work/$1.out" 2>&1
    code=$?
    local left
    left=$(find "$temp" -maxdepth 1 -name 'velltmp*')
    [ -z "$left" ] || fail "$1: a download folder is left after the installer ended: $left"
}

installed_exactly() {
    for f in small.txt big.bin list.txt; do
        cmp -s "$work/files/$f" "$target/$f" || fail "$1: $f is not installed byte for byte"
    done
}

# Over HTTP: every file installed, and each part fetched once (the file loop
# takes the part the download phase fetched).
build http "http://127.0.0.1:$port/http/" "$work/served/http"
touch "$work/before-http"
install http
[ $code -eq 0 ] || fail "http: the installer exited with $code"
installed_exactly http
for part in "$work/served/http/"*.bin; do
    n=$(grep -c "GET /http/$(basename "$part") " "$work/server.log")
    [ "$n" -eq 1 ] || fail "http: $(basename "$part") was fetched $n times"
done
# No copy of a part is kept in the user's Internet cache: it would hold every
# part a second time, and could hand a stale one to a later run.
while IFS= read -r -d '' cached; do
    for part in "$work/served/http/"*.bin; do
        cmp -s "$part" "$cached" && fail "http: $(basename "$part") was kept in the cache: $cached"
    done
done < <(find "$WINEPREFIX/drive_c/users" \( -ipath '*/INetCache/*' -o \
    -ipath '*/Temporary Internet Files/*' \) -type f -newer "$work/before-http" -print0)

# A part changed on the server (same size) or cut short: error 16, nothing
# installed, not even the file from the archive.
build changed "http://127.0.0.1:$port/changed/" "$work/served/changed"
part=$(ls "$work/served/changed/"*.bin | head -1)
python3 - "$part" <<'PY'
import sys
data = bytearray(open(sys.argv[1], "rb").read())
data[len(data) // 2] ^= 0x20
open(sys.argv[1], "wb").write(data)
PY
install changed
[ $code -eq 16 ] || fail "changed: the installer exited with $code, expected 16"
[ ! -e "$target" ] || [ -z "$(ls "$target")" ] || fail "changed: installed $(ls "$target")"

build short "http://127.0.0.1:$port/short/" "$work/served/short"
part=$(ls "$work/served/short/"*.bin | head -1)
truncate -s -7 "$part"
install short
[ $code -eq 16 ] || fail "short: the installer exited with $code, expected 16"
[ ! -e "$target" ] || [ -z "$(ls "$target")" ] || fail "short: installed $(ls "$target")"

# From a local folder, written the way people write it.
build local "FILE://Z:$work/local/" "$work/local"
install local
[ $code -eq 0 ] || fail "local: the installer exited with $code"
installed_exactly local

echo "ok: downloaded parts installed over HTTP and from FILE://, damaged ones refused"
rm -rf "$target" "$work"
