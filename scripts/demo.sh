#!/usr/bin/env bash
# The main job: builds the runtime and kestrel-pack, packs the example product
# from examples/hello into a wizard setup program and, from a copy of its
# manifest with unattended = true, into one that installs straight away; runs
# the unattended one under Wine and shows what it did. With the x86_64 runtime
# it then walks the wizard setup program to its End page, as a person would,
# and shows where the pictures of its pages are (scripts/page-pictures.sh).
#   scripts/demo.sh [x86_64|i686]   the runtime to pack (default x86_64)
# The i686 runtime, the product's target, runs under 32-bit Wine in a 64-bit
# prefix, where "#Program Files#" of a 32-bit program is C:\Program Files (x86).
# Exits non-zero when the installer fails or installs nothing.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
arch=${1:-x86_64}
case $arch in
x86_64)
    build=win64 out=$root/build/demo folder="Program Files" view=64 ;;
i686)
    build=win32 out=$root/build/demo-i686 folder="Program Files (x86)" view=32 ;;
*)
    echo "demo.sh: unknown runtime '$arch' (x86_64 or i686)" >&2
    exit 2 ;;
esac
"$root/scripts/install-deps.sh"
if [ "$arch" = i686 ] && ! why=$("$root/tests/wine/wine32-status.sh"); then
    echo "demo.sh: SKIPPED: 32-bit Wine not available ($why)"
    exit 77
fi
"$root/scripts/build.sh" native "$build" >/dev/null

mkdir -p "$out"
pack=$root/build/native/tools/pack/kestrel-pack
stub=$root/build/$build/bin/kestrel-setup.exe
setup=$out/hello-kestrel-setup.exe

wizard=$out/hello-kestrel-wizard-setup.exe
echo "== packing examples/hello with the $arch runtime"
"$pack" build "$root/examples/hello/kestrel.toml" --stub "$stub" -o "$wizard"
rm -rf "$out/unattended"
cp -r "$root/examples/hello" "$out/unattended"
sed -i 's/^unattended = false/unattended = true/' "$out/unattended/kestrel.toml"
"$pack" build "$out/unattended/kestrel.toml" --stub "$stub" -o "$setup"
rm -rf "$out/unattended"
ls -l "$stub" "$wizard" "$setup"
"$pack" inspect "$setup" >"$out/inspect.txt"
echo "(the package's full dump is in $out/inspect.txt)"
grep -E "^(marker|chunk|end|archive|complete|variant)|file entry|^  *[0-9]+:" "$out/inspect.txt" | head -n 30 || true

export KESTREL_WINE_ROOT=$out/wine
. "$root/tests/wine/use-session.sh"

echo "== running the installer under Wine (unattended)"
set +e
"$KESTREL_WINE" "$setup" </dev/null
code=$?
set -e
echo "exit code: $code"
target="$WINEPREFIX/drive_c/$folder/Hello Kestrel"
if [ -d "$target" ]; then
    echo "== installed into C:\\$folder\\Hello Kestrel"
    (cd "$target" && find . -type f -exec ls -l {} \;)
    echo "== data\\settings.ini, with the entry the installer added"
    cat "$target/data/settings.ini"
    echo
    echo "== registry: HKLM\\Software\\Hello Kestrel"
    # A 32-bit installer writes HKLM\Software in the 32-bit view of the registry.
    "$KESTREL_WINE" reg query 'HKLM\Software\Hello Kestrel' "/reg:$view" </dev/null 2>/dev/null | tr -d '\r' | grep -v '^$' || true
    echo "== shortcuts"
    (cd "$WINEPREFIX/drive_c" && find users ProgramData -name '*.lnk' -path '*Hello Kestrel*' 2>/dev/null) || true
    echo "== left by the program run at the end (first-run.txt)"
    cat "$target/first-run.txt" 2>/dev/null | tr -d '\r' || echo "(missing)"
else
    echo "== nothing installed (C:\\$folder\\Hello Kestrel does not exist)"
fi
[ "$code" -eq 0 ] && [ -d "$target" ] || exit 1
if [ "$arch" = x86_64 ]; then
    echo "== the wizard setup program, walked to its End page under Wine"
    "$root/scripts/page-pictures.sh"
fi
