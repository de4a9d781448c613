#!/usr/bin/env bash
# Pictures of every page of the example product's wizard, windowed and full
# screen, as PNG files in build/page-pictures/ (windowed-01.png, ...,
# full-screen-01.png, ...). Builds what it needs (x86_64), packs
# examples/hello twice (the second time with mode = "full-screen"), runs each
# setup program with /V under Wine and walks its pages with Next.
# Exits non-zero when a page could not be pictured or the wizard did not end.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=$root/build/page-pictures
build=$root/build/win64
"$root/scripts/build.sh" native win64 >/dev/null
pack=$root/build/native/tools/pack/kestrel-pack

rm -rf "$out/work" "$out"/*.png
mkdir -p "$out/work"
export KESTREL_WINE_ROOT=$out/wine
. "$root/tests/wine/use-session.sh"

windows_path() { echo "Z:${1//\//\\}"; }

for mode in windowed full-screen; do
    work=$out/work/$mode
    cp -r "$root/examples/hello" "$work"
    sed -i "s/^mode = \"windowed\"/mode = \"$mode\"/" "$work/kestrel.toml"
    "$pack" build "$work/kestrel.toml" --stub "$build/bin/kestrel-setup.exe" \
        -o "$work/setup.exe" </dev/null >"$work/pack.log" 2>&1 ||
        { cat "$work/pack.log" >&2; exit 1; }
    echo "== $mode"
    "$KESTREL_WINE" "$build/bin/kestrel_page_pictures.exe" "$(windows_path "$work/setup.exe")" \
        "$(windows_path "$out")" "$mode" /V </dev/null | tr -d '\r'
done
rm -rf "$out/work"
ls "$out"/*.png
