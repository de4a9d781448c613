#!/usr/bin/env bash
# Installation speed and memory, side by side in one Wine prefix:
#   1. about 100 MB of text-like and incompressible files,
#   2. 10,000 small files of 1 to 16 KB,
# each installed unattended by Kestrel, extracted natively by tar -xzf from a
# .tar.gz of the same payload, and installed silently by an NSIS installer
# (solid zlib). Then Kestrel's peak memory for a 10 MB and a 1 GB payload.
# Prints times (best of KESTREL_BENCH_RUNS, default 3), ratios to tar, package
# sizes and peak memory. Needs about 4 GB of free disk in build/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
runs=${KESTREL_BENCH_RUNS:-3}
"$root/scripts/install-deps.sh" >/dev/null
for p in nsis time; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" ||
        DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "$p" >/dev/null
done
"$root/scripts/build.sh" native win64 >/dev/null

bench=$root/build/bench
mkdir -p "$bench"
pack=$root/build/native/tools/pack/kestrel-pack
stub=$root/build/win64/bin/kestrel-setup.exe
payload=$root/build/native/bench/make_payload

export KESTREL_WINE_ROOT=$bench/wine
. "$root/tests/wine/use-session.sh"
drive_c=$WINEPREFIX/drive_c

prepare() {  # prepare KIND: payload, Kestrel setup, NSIS setup, tarball
    local kind=$1 dir=$bench/${1/:/-}
    if [ ! -f "$dir/.ready" ]; then
        rm -rf "$dir"
        "$payload" "$kind" "$dir"
        if [ "${2:-}" != kestrel-only ]; then
            (cd "$dir" && makensis -V1 nsis.nsi >/dev/null)
            tar -czf "$dir/payload.tar.gz" -C "$dir/payload" .
        fi
        touch "$dir/.ready"
    fi
    # The runtime changes more often than the payload: repack when it is newer.
    if [ ! -f "$dir/kestrel-setup.exe" ] || [ "$stub" -nt "$dir/kestrel-setup.exe" ]; then
        "$pack" build "$dir/kestrel.toml" --stub "$stub" -o "$dir/kestrel-setup.exe" >/dev/null
    fi
}


time_tar() {  # seconds and peak KB of the best run
    local dir=$1 out=$bench/extract results=()
    for _ in $(seq "$runs"); do
        rm -rf "$out" && mkdir -p "$out"
        sync
        results+=("$(/usr/bin/time -f "%e %M" tar -xzf "$dir/payload.tar.gz" -C "$out" 2>&1 >/dev/null | tail -n 1)")
    done
    rm -rf "$out"
    printf '%s\n' "${results[@]}" | sort -n | head -n 1
}

time_windows() {  # time_windows TARGET_FOLDER PROGRAM ARGS...: "seconds peak_kb exit"
    # Wine runs the Windows program in the process it starts, so the elapsed
    # time and peak resident size of that process are the program's, Wine's
    # own start-up and libraries included (the same for every installer).
    local target=$1 results=()
    shift
    for _ in $(seq "$runs"); do
        rm -rf "$drive_c/bench"
        sync
        local line code
        line=$(/usr/bin/time -f "%e %M %x" "$KESTREL_WINE" "$@" 2>&1 </dev/null >/dev/null | tail -n 1)
        read -r s m code <<<"$line"
        [ -d "$drive_c/bench/$target" ] || code="$code(nothing-installed)"
        results+=("$s $m $code")
    done
    rm -rf "$drive_c/bench"
    printf '%s\n' "${results[@]}" | sort -n | head -n 1
}

size_mb() { awk -v b="$(stat -c %s "$1")" 'BEGIN { printf "%.1f", b / 1048576 }'; }

echo "runs per figure: $runs (best time shown); peak MB = peak resident size of the process"
printf '%-8s %-8s %9s %9s %11s %10s %6s\n' payload tool seconds "x tar" "peak MB" "package MB" exit
for kind in large small; do
    prepare "$kind"
    dir=$bench/$kind
    read -r tar_s tar_kb < <(time_tar "$dir")
    read -r k_s k_kb k_exit < <(time_windows "kestrel-$kind" "$dir/kestrel-setup.exe")
    read -r n_s n_kb n_exit < <(time_windows "nsis-$kind" "$dir/nsis-setup.exe" /S "/D=C:\\bench\\nsis-$kind")
    ratio() { awk -v a="$1" -v b="$tar_s" 'BEGIN { printf "%.2f", a / b }'; }
    mb() { awk -v k="$1" 'BEGIN { printf "%.1f", k / 1024 }'; }
    printf '%-8s %-8s %9s %9s %11s %10s %6s\n' "$kind" tar "$tar_s" 1.00 "$(mb "$tar_kb")" "$(size_mb "$dir/payload.tar.gz")" 0
    printf '%-8s %-8s %9s %9s %11s %10s %6s\n' "$kind" kestrel "$k_s" "$(ratio "$k_s")" "$(mb "$k_kb")" "$(size_mb "$dir/kestrel-setup.exe")" "$k_exit"
    printf '%-8s %-8s %9s %9s %11s %10s %6s\n' "$kind" nsis "$n_s" "$(ratio "$n_s")" "$(mb "$n_kb")" "$(size_mb "$dir/nsis-setup.exe")" "$n_exit"
done

echo
echo "Kestrel's peak memory against payload size:"
for kind in sized:10 sized:1024; do
    prepare "$kind" kestrel-only
    dir=$bench/${kind/:/-}
    read -r k_s k_kb k_exit < <(time_windows "kestrel-sized" "$dir/kestrel-setup.exe")
    printf '  %-10s %8s s  peak %6.1f MB  exit %s\n' "${kind#sized:} MiB" "$k_s" "$(awk -v k="$k_kb" 'BEGIN { print k / 1024 }')" "$k_exit"
done
