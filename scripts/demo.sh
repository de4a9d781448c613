#!/usr/bin/env bash
# The main job: builds the runtime and kestrel-pack, packs the example product
# from examples/hello into a setup program, runs it under Wine and shows what it
# did.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" native win64 >/dev/null

out=$root/build/demo
mkdir -p "$out"
pack=$root/build/native/tools/pack/kestrel-pack
stub=$root/build/win64/bin/kestrel-setup.exe
setup=$out/hello-kestrel-setup.exe

echo "== packing examples/hello"
"$pack" build "$root/examples/hello/kestrel.toml" --stub "$stub" -o "$setup"
ls -l "$stub" "$setup"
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
target="$WINEPREFIX/drive_c/Program Files/Hello Kestrel"
if [ -d "$target" ]; then
    echo "== installed into C:\\Program Files\\Hello Kestrel"
    (cd "$target" && find . -type f -exec ls -l {} \;)
else
    echo "== nothing installed yet (C:\\Program Files\\Hello Kestrel does not exist)"
fi
