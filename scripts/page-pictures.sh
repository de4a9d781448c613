#!/usr/bin/env bash
# Pictures of every page of the example product's wizard, windowed and full
# screen, as PNG files in build/page-pictures/ (windowed-01.png, ...,
# full-screen-01.png, ...), and windowed again at 144 and 192 DPI
# (windowed-144dpi-01.png, ...). Builds what it needs (x86_64), packs
# examples/hello twice (the second time with mode = "full-screen"), runs each
# setup program with /V under Wine and walks its pages with Next, checking on
# every page that each text fits its control.
# Exits non-zero when a page could not be pictured, a text was cut, or the
# wizard did not end.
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
# The example's wizard font, by which the texts are measured.
text_font=--text-font=Tahoma:8
hidpi_root=$out/wine-hidpi
trap '"$root/tests/wine/wine-session.sh" stop "$out/wine" >/dev/null 2>&1
      "$root/tests/wine/wine-session.sh" stop "$hidpi_root" >/dev/null 2>&1' EXIT

for mode in windowed full-screen; do
    work=$out/work/$mode
    cp -r "$root/examples/hello" "$work"
    sed -i "s/^mode = \"windowed\"/mode = \"$mode\"/" "$work/kestrel.toml"
    "$pack" build "$work/kestrel.toml" --stub "$build/bin/kestrel-setup.exe" \
        -o "$work/setup.exe" </dev/null >"$work/pack.log" 2>&1 ||
        { cat "$work/pack.log" >&2; exit 1; }
    echo "== $mode"
    "$KESTREL_WINE" "$build/bin/kestrel_page_pictures.exe" "$text_font" \
        "$(windows_path "$work/setup.exe")" "$(windows_path "$out")" "$mode" /V </dev/null |
        tr -d '\r'
done

# The same windowed wizard on displays of more DPI (Wine's LogPixels, read
# when its session starts), in a session of its own whose display is large
# enough for a wizard twice the size.
for dpi in 144 192; do
    (
        export KESTREL_WINE_ROOT=$hidpi_root KESTREL_SCREEN=2048x1536x24
        . "$root/tests/wine/wine-env.sh"
        "$root/tests/wine/wine-session.sh" start "$hidpi_root"
        "$KESTREL_WINE" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD \
            /d "$dpi" /f </dev/null >/dev/null 2>&1
        "$KESTREL_WINESERVER" -k </dev/null >/dev/null 2>&1 || true
        "$KESTREL_WINESERVER" -w </dev/null >/dev/null 2>&1 || true
        "$root/tests/wine/wine-session.sh" start "$hidpi_root"
        export DISPLAY=$(cat "$hidpi_root/display")
        echo "== windowed at $dpi DPI"
        "$KESTREL_WINE" "$build/bin/kestrel_page_pictures.exe" "$text_font" \
            "$(windows_path "$out/work/windowed/setup.exe")" "$(windows_path "$out")" \
            "windowed-${dpi}dpi" /V </dev/null | tr -d '\r'
    )
done
rm -rf "$out/work"
ls "$out"/*.png
