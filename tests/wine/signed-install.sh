#!/usr/bin/env bash
# A signed product end to end: kestrel-pack (the Linux build, which signs with
# osslsigncode) signs a product and an add-on to it with a throw-away
# certificate; the setup program verifies and installs under Wine, the
# installed uninstaller still verifies with the installer's log inside its
# signature table, and again once the add-on extended that log; then it
# removes both.
#   signed-install.sh WINE_ROOT NATIVE_KESTREL_PACK STUB_EXE WORK_DIR
# Exits 77 (skipped) when the native kestrel-pack has not been built.
set -u
wine_root=$1 pack=$2 stub=$3 work=$4
if [ ! -x "$pack" ]; then
    echo "skipped: no native kestrel-pack at $pack (scripts/build.sh native)"
    exit 77
fi
export KESTREL_WINE_ROOT=$wine_root
. "$(dirname "$0")/join-session.sh"
rm -rf "$work" && mkdir -p "$work/product"
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

openssl req -x509 -newkey rsa:2048 -nodes -days 30 -subj "/CN=Kestrel Wine Signer" \
    -keyout "$work/key.pem" -out "$work/cert.pem" 2>/dev/null || fail "openssl made no certificate"
verify() {  # verify NAME FILE
    if osslsigncode verify -CAfile "$work/cert.pem" -in "$2" >"$work/verify.out" 2>&1; then
        echo "ok: $1 verifies"
    else
        fail "$1 does not verify"
        sed 's/^/    /' "$work/verify.out"
    fi
}

product="Kestrel Signed Test"
# A folder named in full: where "#Program Files#" leads differs between the
# 64-bit and the 32-bit program in the same kind of prefix.
folder="$WINEPREFIX/drive_c/$product"
rm -rf "$folder"
echo "signed" >"$work/product/readme.txt"
echo "add-on" >"$work/product/addon.txt"

# build NAME FILE FLAGS: a signed setup program that installs FILE into the
# product's folder and registers the uninstaller; the add-on's flags add
# "extend-uninstaller", which appends its log to the one already there.
build() {
    printf '[product]\nname = "%s"\nversion = "1.0"\n[setup]\nunattended = true\n' "$product" \
        >"$work/product/$1.toml"
    printf '[[variant]]\nfolder = "C:\\\\%s"\nflags = [%s]\n' "$product" "$3" \
        >>"$work/product/$1.toml"
    printf '[[variant.file]]\nsource = "%s"\n' "$2" >>"$work/product/$1.toml"
    "$pack" build "$work/product/$1.toml" --stub "$stub" -o "$work/$1.exe" \
        --sign-cert "$work/cert.pem" --sign-key "$work/key.pem" >"$work/pack.out" 2>&1 ||
        { fail "kestrel-pack could not build $1"; sed 's/^/    /' "$work/pack.out"; }
}
build base readme.txt '"register-uninstall"'
build addon addon.txt '"register-uninstall", "extend-uninstaller"'
verify "the setup program" "$work/base.exe"

for run in base addon; do
    "$KESTREL_WINE" "$work/$run.exe" </dev/null >"$work/setup.out" 2>&1
    code=$?
    [ $code -eq 0 ] && echo "ok: the $run installation exited with 0" ||
        fail "the $run installation exited with $code"
    verify "the uninstaller with the $run installation's log" "$folder/Uninstall.exe"
done
"$pack" inspect "$folder/Uninstall.exe" >"$work/inspect.out" 2>&1 ||
    { fail "kestrel-pack inspect finds the installed log damaged"; sed 's/^/    /' "$work/inspect.out"; }

"$KESTREL_WINE" "$folder/Uninstall.exe" /S </dev/null >"$work/uninstall.out" 2>&1
code=$?
[ $code -eq 0 ] && echo "ok: the uninstaller exited with 0" || fail "the uninstaller exited with $code"
[ ! -e "$folder/readme.txt" ] && [ ! -e "$folder/addon.txt" ] &&
    echo "ok: the installed files are removed" || fail "the uninstaller left: $(ls "$folder" 2>&1)"
[ $failures -eq 0 ] && rm -rf "$work"
[ $failures -eq 0 ]
