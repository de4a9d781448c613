#!/usr/bin/env bash
# Runs every test: installs what is missing, builds the three builds, runs the
# native tests, a short fuzzing run, and the Windows tests under Wine. Ends with
# one summary line that counts all tests.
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
    mkdir -p "$corpus/packages" "$corpus/members"
    build/native/fuzz/make_fuzz_seeds "$corpus"
    for target in package_loader:packages decompress_entry:members; do
        name=${target%%:*}
        # Inputs that once found a fault are replayed first.
        regressions=$root/fuzz/regressions/$name
        if [ -d "$regressions" ] && ! build/native/fuzz/fuzz_$name "$regressions"/* \
            >"$logs/fuzz-$name-regressions.log" 2>&1; then
            echo "test.sh: a fixed fault came back in $name; see $logs/fuzz-$name-regressions.log" >&2
            failed=$((failed + 1))
            status=1
        fi
        seconds=$((fuzz_seconds / 2))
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

echo "== Windows tests under Wine"
wine_root=$root/build/win64/wine
trap '"$root/tests/wine/wine-session.sh" stop "$wine_root" >/dev/null 2>&1' EXIT
(cd build/win64 && ctest -j 2 --output-on-failure --timeout 300) >"$logs/windows.log" 2>&1 || status=1
tail -n 3 "$logs/windows.log"
count "$logs/windows.log"
[ $status -eq 0 ] || grep -E "\*\*\*Failed|Failed|Timeout" "$logs/native.log" "$logs/windows.log" | head -n 40 >&2

echo "Total: $passed passed, $failed failed"
[ $failed -eq 0 ] && [ $status -eq 0 ]
