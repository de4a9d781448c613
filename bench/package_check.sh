#!/usr/bin/env bash
# What the up-front package check costs: one package of about 200 MB of
# incompressible files (stored, so the installation is little more than a
# copy and the check's extra read of the whole setup program weighs the most
# it can), installed unattended under Wine as built, with its digest, and
# again with the digest chunk taken out of its chunk stream (every other byte
# the same), which the installer installs without checking.
#   bench/package_check.sh [MiB]     # KESTREL_BENCH_RUNS=N rounds (default 5)
# One warm-up run of each first (Wine's start-up work, and the page cache
# filled with both files), then the two take turns, round by round, so that a
# change in the machine's load falls on both alike. Prints the median and
# best seconds of each, their difference and ratio, and the rate at which the
# check reads the package.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
mib=${1:-200}
runs=${KESTREL_BENCH_RUNS:-5}
"$root/scripts/install-deps.sh" >/dev/null
# Only what the runs need: kestrel-pack, the payload writer and the runtime.
[ -f "$root/build/native/build.ninja" ] && [ -f "$root/build/win64/build.ninja" ] ||
    "$root/scripts/build.sh" native win64 >/dev/null
cmake --build "$root/build/native" -j2 --target kestrel-pack make_payload >/dev/null
cmake --build "$root/build/win64" -j2 --target kestrel-setup >/dev/null

bench=$root/build/bench
dir=$bench/check-$mib
pack=$root/build/native/tools/pack/kestrel-pack
stub=$root/build/win64/bin/kestrel-setup.exe
mkdir -p "$bench"

export KESTREL_WINE_ROOT=$bench/wine
. "$root/tests/wine/use-session.sh"
drive_c=$WINEPREFIX/drive_c

if [ ! -f "$dir/.ready" ]; then
    rm -rf "$dir"
    "$root/build/native/bench/make_payload" "random:$mib" "$dir" >/dev/null
    touch "$dir/.ready"
fi
if [ ! -f "$dir/sealed.exe" ] || [ "$stub" -nt "$dir/sealed.exe" ] ||
    [ "$pack" -nt "$dir/sealed.exe" ]; then
    "$pack" build "$dir/kestrel.toml" --stub "$stub" -o "$dir/sealed.exe" >/dev/null
    # inspect names the digest chunk's place and stored size; the copy
    # leaves out its 8-byte header and its body.
    read -r at size < <("$pack" inspect "$dir/sealed.exe" |
        awk '/^chunk at [0-9]+: 0x144A / { sub(":", "", $3); sub(",", "", $10); print $3, $10; exit }')
    if [ -z "${at:-}" ]; then
        echo "package_check.sh: the package carries no digest chunk" >&2
        exit 1
    fi
    { head -c "$at" "$dir/sealed.exe"; tail -c +$((at + 8 + size + 1)) "$dir/sealed.exe"; } \
        >"$dir/unsealed.exe"
    "$pack" inspect "$dir/unsealed.exe" | grep -q 'verdict: complete' || {
        echo "package_check.sh: the copy without the digest does not inspect as complete" >&2
        exit 1
    }
fi

run() {  # run NAME: installs NAME.exe, prints "seconds exit"
    local start end code=0
    rm -rf "$drive_c/bench" && sync
    start=$(date +%s.%N)
    "$KESTREL_WINE" "$dir/$1.exe" </dev/null >/dev/null 2>&1 || code=$?
    end=$(date +%s.%N)
    [ -d "$drive_c/bench/kestrel-random" ] || code="$code(nothing-installed)"
    rm -rf "$drive_c/bench"
    awk -v a="$start" -v b="$end" -v c="$code" 'BEGIN { printf "%.2f %s\n", b - a, c }'
}
summary() {  # summary FILE: "median best exits" of lines "seconds exit"
    sort -n "$1" | awk '{ s[NR] = $1; e = e (NR > 1 ? "," : "") $2 }
        END { m = (NR % 2) ? s[(NR + 1) / 2] : (s[NR / 2] + s[NR / 2 + 1]) / 2
              printf "%.2f %.2f %s\n", m, s[1], e }'
}

for name in sealed unsealed; do run "$name" >/dev/null; done  # warm-up
: >"$bench/sealed.runs"
: >"$bench/unsealed.runs"
for _ in $(seq "$runs"); do
    for name in sealed unsealed; do run "$name" >>"$bench/$name.runs"; done
done

bytes=$(stat -c %s "$dir/sealed.exe")
echo "package check: $(awk -v b="$bytes" 'BEGIN { printf "%.1f", b / 1048576 }') MiB setup" \
    "program, $runs rounds after one warm-up run of each, taking turns"
printf '%-16s %8s %8s  %s\n' install "median s" "best s" exits
read -r sealed sealed_best sealed_exits < <(summary "$bench/sealed.runs")
read -r unsealed unsealed_best unsealed_exits < <(summary "$bench/unsealed.runs")
printf '%-16s %8s %8s  %s\n' "with digest" "$sealed" "$sealed_best" "$sealed_exits"
printf '%-16s %8s %8s  %s\n' "without digest" "$unsealed" "$unsealed_best" "$unsealed_exits"
awk -v a="$sealed" -v b="$unsealed" -v ab="$sealed_best" -v bb="$unsealed_best" -v n="$bytes" '
    BEGIN {
        printf "check costs (medians): %+.2f s, x%.3f; (best runs): %+.2f s\n", a - b, a / b, ab - bb
        if (a > b) printf "package read and summed at about %.0f MiB/s\n", n / 1048576 / (a - b)
    }'
