#!/usr/bin/env bash
# Runs every test: installs what is missing, builds the three builds, runs the
# native tests, a short fuzzing run, the Windows tests under Wine for x86_64 and
# for i686 (32-bit Wine), and the demo with the i686 runtime. Ends with one
# summary line that counts all tests.
#   KESTREL_FUZZ_SECONDS  length of the fuzzing runs, shared by the targets (default 40, 0 = skip)
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

"$root/scripts/install-deps.sh" || exit 1
"$root/scripts/build.sh" || { echo "test.sh: build failed" >&2; exit 1; }

passed=0
failed=0
status=0
count() {  # adds up the summary of a ctest log
    local line
    line=$(grep -E "tests passed, [0-9]+ tests? failed out of [0-9]+" "$1" | tail -n 1)
    if [ -z "$line" ]; then
        echo "test.sh: no test summary in $1" >&2
        status=1
        return
    fi
    local f t
    f=$(echo "$line" | sed -E 's/.* ([0-9]+) tests? failed out of ([0-9]+).*/\1/')
    t=$(echo "$line" | sed -E 's/.* failed out of ([0-9]+).*/\1/')
    passed=$((passed + t - f))
    failed=$((failed + f))
}

logs=$root/build/logs
mkdir -p "$logs"

echo "== native tests"
(cd build/native && ctest -j "$(nproc)" --output-on-failure) >"$logs/native.log" 2>&1 || status=1
tail -n 3 "$logs/native.log"
count "$logs/native.log"

fuzz_seconds=${KESTREL_FUZZ_SECONDS:-40}
if [ "$fuzz_seconds" -gt 0 ] && [ -x build/native/fuzz/fuzz_package_loader ]; then
    corpus=$root/build/fuzz-corpus
    mkdir -p "$corpus/packages" "$corpus/members" "$corpus/uninstall-logs" "$corpus/markup" \
        "$corpus/patches"
    build/native/fuzz/make_fuzz_seeds "$corpus"
    targets="package_loader:packages decompress_entry:members uninstall_log:uninstall-logs
             markup_text:markup patch_decoder:patches"
    target_count=$(echo $targets | wc -w)
    for target in $targets; do
        name=${target%%:*}
        # Inputs that once found a fault are replayed first.
        regressions=$root/fuzz/regressions/$name
        if [ -d "$regressions" ] && ! build/native/fuzz/fuzz_$name "$regressions"/* \
            >"$logs/fuzz-$name-regressions.log" 2>&1; then
            echo "test.sh: a fixed fault came back in $name; see $logs/fuzz-$name-regressions.log" >&2
            failed=$((failed + 1))
            status=1
        fi
        seconds=$((fuzz_seconds / target_count))
        echo "== fuzzing $name for ${seconds}s"
        if build/native/fuzz/fuzz_$name "$corpus/${target#*:}" -max_total_time="$seconds" \
            -max_len=65536 -rss_limit_mb=2048 -print_final_stats=1 >"$logs/fuzz-$name.log" 2>&1; then
            passed=$((passed + 1))
            grep -E "stat::number_of_executed_units" "$logs/fuzz-$name.log" || true
        else
            echo "test.sh: the fuzzer found a fault in $name; see $logs/fuzz-$name.log" >&2
            tail -n 30 "$logs/fuzz-$name.log" >&2
            failed=$((failed + 1))
            status=1
        fi
    done
fi

echo "== Windows tests under Wine (x86_64)"
wine_root=$root/build/win64/wine
wine32_root=$root/build/win32/wine
# Each build has two prefixes: the shared one and the one of the tests that
# look at what is scheduled for the next restart.
trap 'for prefix_root in "$wine_root" "$wine32_root" "$wine_root-restart" "$wine32_root-restart"; do
          "$root/tests/wine/wine-session.sh" stop "$prefix_root" >/dev/null 2>&1
      done' EXIT
(cd build/win64 && ctest -j 2 --output-on-failure --timeout 300) >"$logs/windows.log" 2>&1 || status=1
tail -n 3 "$logs/windows.log"
count "$logs/windows.log"

echo "== pictures of the example's wizard pages"
if "$root/scripts/page-pictures.sh" >"$logs/page-pictures.log" 2>&1; then
    passed=$((passed + 1))
    tail -n 1 "$logs/page-pictures.log"
else
    echo "test.sh: the page pictures failed; see $logs/page-pictures.log" >&2
    tail -n 20 "$logs/page-pictures.log" >&2
    failed=$((failed + 1))
    status=1
fi

# The product's target: the same Windows tests built for i686, run under 32-bit
# Wine (each process started through qemu), then the demo installed with the
# i686 runtime, where a 32-bit program's "#Program Files#" is
# C:\Program Files (x86) of the 64-bit prefix.
windows_logs=("$logs/windows.log")
if why=$("$root/tests/wine/wine32-status.sh"); then
    echo "== Windows tests under 32-bit Wine (i686)"
    (cd build/win32 && ctest -j 2 --output-on-failure --timeout 600) >"$logs/windows-i686.log" 2>&1 || status=1
    tail -n 3 "$logs/windows-i686.log"
    count "$logs/windows-i686.log"
    windows_logs+=("$logs/windows-i686.log")

    echo "== demo with the i686 runtime"
    demo_ok=1
    drive_c=$root/build/demo-i686/wine/prefix/drive_c
    installed="$drive_c/Program Files (x86)/Hello Kestrel"
    # Whatever an earlier run installed is removed: only this run counts.
    rm -rf "$installed" "$drive_c/Program Files/Hello Kestrel"
    "$root/scripts/demo.sh" i686 >"$logs/demo-i686.log" 2>&1 || demo_ok=0
    if [ -e "$drive_c/Program Files/Hello Kestrel" ]; then
        echo "test.sh: demo-i686: the 32-bit installer wrote into C:\\Program Files, the 64-bit folder" >&2
        demo_ok=0
    fi
    sources=$root/examples/hello/files
    while IFS= read -r -d '' file; do
        relative=${file#"$sources"/}
        # The INI file gains the entry the installer writes; it is checked below.
        [ "$relative" = data/settings.ini ] && continue
        cmp -s "$file" "$installed/$relative" || {
            echo "test.sh: demo-i686: $relative is not installed in C:\\Program Files (x86)\\Hello Kestrel" >&2
            demo_ok=0
        }
    done < <(find "$sources" -type f -print0)
    # What the installer does besides copying: the INI entry, the registry
    # values (the remembered folder among them), the shortcut and the program
    # run at the end, each as the demo's log shows it.
    for expected in 'Root=C:\Program Files (x86)\Hello Kestrel' 'InstallDir    REG_SZ    C:\Program Files (x86)\Hello Kestrel' \
        'Version    REG_SZ    1.0' 'Read me.lnk' 'Hello Kestrel is ready.'; do
        tr -d '\r' <"$logs/demo-i686.log" | grep -qF -- "$expected" || {
            echo "test.sh: demo-i686: the log does not show: $expected" >&2
            demo_ok=0
        }
    done
    if [ $demo_ok -eq 1 ]; then
        echo "demo-i686: installed into C:\\Program Files (x86)\\Hello Kestrel"
        passed=$((passed + 1))
    else
        echo "test.sh: the i686 demo failed; see $logs/demo-i686.log" >&2
        tail -n 20 "$logs/demo-i686.log" >&2
        failed=$((failed + 1))
        status=1
    fi
else
    echo "SKIPPED: 32-bit Wine not available ($why)"
fi
[ $status -eq 0 ] || grep -E "\*\*\*Failed|Failed|Timeout" "$logs/native.log" "${windows_logs[@]}" | head -n 40 >&2

echo "Total: $passed passed, $failed failed"
[ $failed -eq 0 ] && [ $status -eq 0 ]
