#!/usr/bin/env bash
# Installation speed, cost and memory, side by side in one Wine prefix:
#   1. about 100 MB of text-like and incompressible files ("large"),
#   2. 10,000 small files of 1 to 16 KB ("small"),
# each installed unattended by Kestrel, extracted natively by tar -xzf from a
# .tar.gz of the same payload, and installed silently by an NSIS installer
# (solid zlib). Kestrel's packages use the manifest's default compression.
#
# Prints, per payload:
#   - the time of each tool, median and best of KESTREL_BENCH_RUNS runs
#     (default 5), after one throw-away run of each (Wine's first start-up
#     work is not the installer's), the tools taking turns run by run so that
#     a change in the machine's load falls on all of them alike;
#   - each package's size and build time (kestrel-pack, makensis, tar);
#   - peak resident memory of the installing process;
# then the Wine server requests per installed file of Kestrel and NSIS: each
# installer runs under a private server that logs every request (-d1), once
# with 1,000 and once with 10,000 small files, and the difference is divided
# by 9,000, so that start-up work cancels out. The figure counts the
# requests of the installer's own process; those of Wine's background
# processes, which vary from run to run, are printed beside it. Unlike times,
# it does not depend on how busy the machine is.
# The large payload is installed a fourth way, "wizard": the same package's
# wizard (/V) driven page by page by a small program that presses Next, so
# the progress page shows every file; its time over the unattended run's is
# printed (the progress display should cost at most a tenth).
# The large payload is also installed from the other two ways of carrying data:
# "volumes", the same package cut into a setup program and two volume files,
# and "http", every file a part fetched from a server on the loopback
# interface (python3's http.server); their medians over the single-file
# install's are printed (each should cost at most a fifth more).
# Then Kestrel's peak memory for a 10 MB and a 1 GB payload.
# Finally the builds: for each payload, kestrel-pack's and makensis's wall and
# CPU seconds and peak resident memory (one run each), a 200 MiB file among
# them (kestrel-pack compresses it in blocks on every core); and what those
# blocks cost in package size against one stream of the whole file.
# Needs about 4 GB of free disk in build/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
runs=${KESTREL_BENCH_RUNS:-5}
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
driver=$root/build/win64/bin/kestrel_wizard_driver.exe

export KESTREL_WINE_ROOT=$bench/wine
. "$root/tests/wine/use-session.sh"
drive_c=$WINEPREFIX/drive_c

seconds_of() {  # seconds_of COMMAND...: runs it, prints its elapsed seconds
    local start end
    start=$(date +%s.%N)
    "$@" >/dev/null
    end=$(date +%s.%N)
    awk -v a="$start" -v b="$end" 'BEGIN { printf "%.2f", b - a }'
}

# timed PREFIX COMMAND...: runs it; PREFIX.seconds gets its elapsed seconds,
# PREFIX.build "wall_s cpu_s peak_kb" (user and system time of it and its
# children; peak resident size of the largest process).
timed() {
    local prefix=$1 wall user system kb
    shift
    /usr/bin/time -f "%e %U %S %M" -o "$prefix.time" "$@" >/dev/null
    read -r wall user system kb < <(tail -n 1 "$prefix.time")
    echo "$wall" >"$prefix.seconds"
    awk -v w="$wall" -v u="$user" -v s="$system" -v k="$kb" \
        'BEGIN { printf "%.2f %.2f %d\n", w, u + s, k }' >"$prefix.build"
}

prepare() {  # prepare KIND [kestrel-only]: payload and the packages, with build times
    local kind=$1 dir=$bench/${1/:/-}
    if [ ! -f "$dir/.ready" ]; then
        rm -rf "$dir"
        "$payload" "$kind" "$dir" >/dev/null
        if [ "${2:-}" != kestrel-only ]; then
            seconds_of tar -czf "$dir/payload.tar.gz" -C "$dir/payload" . >"$dir/tar.seconds"
        fi
        touch "$dir/.ready"
    fi
    if [ "${2:-}" != kestrel-only ] && [ ! -f "$dir/nsis.build" ]; then
        (cd "$dir" && timed "$dir/nsis" makensis -V1 nsis.nsi)
    fi
    # The runtime and kestrel-pack change more often than the payload: rebuild
    # when either is newer than the package.
    if [ ! -f "$dir/kestrel-setup.exe" ] || [ "$stub" -nt "$dir/kestrel-setup.exe" ] ||
        [ "$pack" -nt "$dir/kestrel-setup.exe" ]; then
        timed "$dir/kestrel" "$pack" build "$dir/kestrel.toml" --stub "$stub" \
            -o "$dir/kestrel-setup.exe"
    fi
}

# The large package again as three volumes and as downloaded parts served on
# $port; rebuilt every run, because the port is chosen afresh.
prepare_carriers() {  # prepare_carriers DIR PORT
    local dir=$1 port=$2
    rm -rf "$dir/volumes" "$dir/http" "$dir/http-parts"
    mkdir -p "$dir/volumes" "$dir/http"
    seconds_of "$pack" build "$dir/kestrel.toml" --stub "$stub" --volume-size 17M \
        -o "$dir/volumes/kestrel-setup.exe" >"$dir/volumes.seconds"
    # The parts' location goes into [setup]; manifest paths are relative to
    # the manifest's folder, so the copy stays beside the original.
    sed "s|^\[setup\]\$|[setup]\ndownload-above = 1\ndownload-url = \"http://127.0.0.1:$port/\"|" \
        "$dir/kestrel.toml" >"$dir/kestrel-http.toml"
    seconds_of "$pack" build "$dir/kestrel-http.toml" --stub "$stub" --parts "$dir/http-parts" \
        -o "$dir/http/kestrel-setup.exe" >"$dir/http.seconds"
}
start_part_server() {  # start_part_server DIR PORT: serves DIR until the script ends
    python3 -m http.server --bind 127.0.0.1 --directory "$1" "$2" </dev/null >/dev/null 2>&1 &
    part_server=$!
    trap 'kill $part_server 2>/dev/null || true' EXIT
    for _ in $(seq 1 100); do
        python3 -c "import urllib.request; urllib.request.urlopen('http://127.0.0.1:$2/')" \
            2>/dev/null && return 0
        sleep 0.1
    done
    echo "bench.sh: the part server on port $2 did not start" >&2
    exit 1
}

# One run of one tool: "seconds peak_kb exit".
run_tar() {
    local dir=$1 out=$bench/extract
    rm -rf "$out" && mkdir -p "$out" && sync
    /usr/bin/time -f "%e %M %x" tar -xzf "$dir/payload.tar.gz" -C "$out" 2>&1 >/dev/null | tail -n 1
    rm -rf "$out"
}
run_windows() {  # run_windows TARGET_FOLDER PROGRAM ARGS...
    # Wine runs the Windows program in the process it starts, so the elapsed
    # time and peak resident size of that process are the program's, Wine's
    # own start-up and libraries included (the same for every installer).
    local target=$1 line s m code
    shift
    rm -rf "$drive_c/bench" && sync
    line=$(/usr/bin/time -f "%e %M %x" "$KESTREL_WINE" "$@" 2>&1 </dev/null >"$bench/program.out" |
        tail -n 1)
    read -r s m code <<<"$line"
    [ -d "$drive_c/bench/$target" ] || code="$code(nothing-installed)"
    rm -rf "$drive_c/bench"
    echo "$s $m $code"
}
run_tool() {  # run_tool TOOL DIR KIND
    case $1 in
    tar) run_tar "$2" ;;
    kestrel) run_windows "kestrel-$3" "$2/kestrel-setup.exe" ;;
    volumes) run_windows "kestrel-$3" "$2/volumes/kestrel-setup.exe" ;;
    http) run_windows "kestrel-$3" "$2/http/kestrel-setup.exe" ;;
    nsis) run_windows "nsis-$3" "$2/nsis-setup.exe" /S "/D=C:\\bench\\nsis-$3" ;;
    wizard)
        run_windows "kestrel-$3" "$driver" "Z:${2//\//\\}\\kestrel-setup.exe"
        # The driver's own figure: from the press that starts the
        # installation to the End page.
        tr -d '\r' <"$bench/program.out" >>"$bench/wizard.phase" ;;
    esac
}

summary() {  # summary FILE: "median best peak_kb_of_best exits" of lines "s kb exit"
    sort -n "$1" | awk '{ s[NR] = $1; k[NR] = $2; e = e (NR > 1 ? "," : "") $3 }
        END { m = (NR % 2) ? s[(NR + 1) / 2] : (s[NR / 2] + s[NR / 2 + 1]) / 2
              printf "%.2f %.2f %d %s\n", m, s[1], k[1], e }'
}

size_mb() { awk -v b="$(cat "$@" | wc -c)" 'BEGIN { printf "%.2f", b / 1048576 }'; }

echo "runs per figure: $runs after one warm-up run of each tool, tools taking turns;"
echo "seconds: median and best; peak MB: peak resident size of the process (best run)"
printf '%-7s %-8s %8s %8s %7s %8s %10s %9s %s\n' payload tool median best "x tar" "peak MB" "package MB" "build s" exits
for kind in large small; do
    prepare "$kind"
    dir=$bench/$kind
    tools=(tar kestrel nsis)
    if [ "$kind" = large ]; then
        tools+=(wizard volumes http)
        port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
        prepare_carriers "$dir" "$port"
        start_part_server "$dir/http-parts" "$port"
    fi
    for tool in "${tools[@]}"; do run_tool "$tool" "$dir" "$kind" >/dev/null; done  # warm-up
    for tool in "${tools[@]}"; do : >"$bench/$tool.runs"; done
    : >"$bench/wizard.phase"
    for _ in $(seq "$runs"); do
        for tool in "${tools[@]}"; do run_tool "$tool" "$dir" "$kind" >>"$bench/$tool.runs"; done
    done
    read -r tar_median _ < <(summary "$bench/tar.runs")
    for tool in "${tools[@]}"; do
        read -r median best kb exits < <(summary "$bench/$tool.runs")
        case $tool in
        tar) package=("$dir/payload.tar.gz") ;;
        wizard) package=("$dir/kestrel-setup.exe") ;;
        volumes) package=("$dir/volumes/"*) ;;
        http) package=("$dir/http/"* "$dir/http-parts/"*) ;;
        *) package=("$dir/$tool-setup.exe") ;;
        esac
        printf '%-7s %-8s %8s %8s %7s %8s %10s %9s %s\n' "$kind" "$tool" "$median" "$best" \
            "$(awk -v a="$median" -v b="$tar_median" 'BEGIN { printf "%.2f", a / b }')" \
            "$(awk -v k="$kb" 'BEGIN { printf "%.1f", k / 1024 }')" "$(size_mb "${package[@]}")" \
            "$(cat "$dir/${tool/wizard/kestrel}.seconds")" "$exits"
    done
    if [ "$kind" = large ]; then
        read -r unattended _ < <(summary "$bench/kestrel.runs")
        read -r wizard _ < <(summary "$bench/wizard.runs")
        phase=$(sort -n "$bench/wizard.phase" | awk '{ s[NR] = $1 } END {
            print (NR % 2) ? s[(NR + 1) / 2] : (s[NR / 2] + s[NR / 2 + 1]) / 2 }')
        # The whole wizard run also holds the pages before and after; the
        # installation itself is the Progress page's time.
        printf '%-7s wizard run / unattended run (medians): %s; Progress page to End page %s s\n' \
            "$kind" "$(awk -v a="$wizard" -v b="$unattended" 'BEGIN { printf "%.2f", a / b }')" "$phase"
        printf '%-7s Progress page / whole unattended run: %s (target at most 1.10)\n' "$kind" \
            "$(awk -v a="$phase" -v b="$unattended" 'BEGIN { printf "%.2f", a / b }')"
        for carrier in volumes http; do
            read -r median _ < <(summary "$bench/$carrier.runs")
            printf '%-7s %s / single file (medians): %s (target at most 1.20)\n' "$kind" "$carrier" \
                "$(awk -v a="$median" -v b="$unattended" 'BEGIN { printf "%.2f", a / b }')"
        done
    fi
done

# Requests to the Wine server: a private server that logs each request, one
# installation, then the server ends and the log is counted.
count_requests() {  # count_requests LOG PROGRAM ARGS...: prints the number of requests
    local log=$1
    shift
    "$KESTREL_WINESERVER" -k >/dev/null 2>&1 || true
    "$KESTREL_WINESERVER" -w >/dev/null 2>&1 || true
    rm -rf "$drive_c/bench"
    setsid "$KESTREL_WINESERVER" -f -d1 </dev/null >/dev/null 2>"$log" &
    local server=$!
    sleep 1  # until it listens; a program started earlier would start a server of its own
    "$KESTREL_WINE" "$@" </dev/null >/dev/null 2>&1 || true
    "$KESTREL_WINESERVER" -k >/dev/null 2>&1 || true
    wait "$server" 2>/dev/null || true
    rm -rf "$drive_c/bench"
    requests_of "$log"
}
# Prints "OWN ALL": the requests of the installer's own process, and of every
# process under the server (the installer starts Wine's services, whose
# background work varies from run to run). A request is logged as
# "tid: name( args )", its reply as "tid: name() = ...". The first process
# to start is the program run; a thread's process is known from its first
# thread's start, or from the thread that created it in its own process.
requests_of() {
    awk '
    /^[0-9a-f][0-9a-f][0-9a-f][0-9a-f]: / { tid = substr($0, 1, 4) }
    index($0, ": init_first_thread() = 0 { pid=") {
        pid[tid] = substr($0, index($0, "pid=") + 4, 4)
        if (first == "") first = pid[tid]
    }
    index($0, ": new_thread( process=ffffffff") { pending[tid] = 1 }
    index($0, ": new_thread() = 0 { tid=") && pending[tid] {
        pid[substr($0, index($0, "tid=") + 4, 4)] = pid[tid]
        pending[tid] = 0
    }
    /^[0-9a-f][0-9a-f][0-9a-f][0-9a-f]: [a-z_]+\( / { all++; if (first != "" && pid[tid] == first) own++ }
    END { print own + 0, all + 0 }' "$1"
}
kinds_of() {  # the five most frequent request kinds of a log
    grep -oE '^[0-9a-f]{4}: [a-z_]+\( ' "$1" | sed -E 's/^[0-9a-f]+: //; s/\( $//' |
        sort | uniq -c | sort -rn | head -n 5 | awk '{ printf "%s%s %s", (NR > 1 ? ", " : ""), $2, $1 }'
}

echo
echo "Wine server requests per installed file of the installer's process ((10,000 files - 1,000 files) / 9,000):"
prepare small:1000
few=$bench/small-1000
many=$bench/small
for tool in kestrel nsis; do
    if [ $tool = kestrel ]; then
        args_few=("$few/kestrel-setup.exe") args_many=("$many/kestrel-setup.exe")
    else
        args_few=("$few/nsis-setup.exe" /S '/D=C:\bench\nsis-small')
        args_many=("$many/nsis-setup.exe" /S '/D=C:\bench\nsis-small')
    fi
    read -r own_few all_few < <(count_requests "$bench/$tool-1000.requests" "${args_few[@]}")
    read -r own_many all_many < <(count_requests "$bench/$tool-10000.requests" "${args_many[@]}")
    printf '  %-8s %6.3f  (%d and %d requests; with Wine'"'"'s own processes %.3f; most frequent for 10,000: %s)\n' \
        "$tool" "$(awk -v a="$own_many" -v b="$own_few" 'BEGIN { print (a - b) / 9000 }')" \
        "$own_few" "$own_many" "$(awk -v a="$all_many" -v b="$all_few" 'BEGIN { print (a - b) / 9000 }')" \
        "$(kinds_of "$bench/$tool-10000.requests")"
done
"$root/tests/wine/wine-session.sh" start "$KESTREL_WINE_ROOT" >/dev/null

echo
echo "Kestrel's peak memory against payload size:"
for kind in sized:10 sized:1024; do
    prepare "$kind" kestrel-only
    dir=$bench/${kind/:/-}
    read -r k_s k_kb k_exit < <(run_windows "kestrel-sized" "$dir/kestrel-setup.exe")
    printf '  %-10s %8s s  peak %6.1f MB  exit %s\n' "${kind#sized:} MiB" "$k_s" "$(awk -v k="$k_kb" 'BEGIN { print k / 1024 }')" "$k_exit"
done

echo
echo "Building each package (one run each, the machine's other load shows in the wall"
echo "seconds more than in the CPU seconds; peak MB: resident size of the building process):"
prepare big:200
printf '  %-10s %-8s %8s %8s %8s %11s\n' payload tool "wall s" "CPU s" "peak MB" "package MB"
for kind in large small big:200 sized:1024; do
    dir=$bench/${kind/:/-}
    for tool in kestrel nsis; do
        [ -f "$dir/$tool.build" ] || continue
        read -r wall cpu kb <"$dir/$tool.build"
        printf '  %-10s %-8s %8s %8s %8s %11s\n' "$kind" "$tool" "$wall" "$cpu" \
            "$(awk -v k="$kb" 'BEGIN { printf "%.1f", k / 1024 }')" "$(size_mb "$dir/$tool-setup.exe")"
    done
done
echo
echo "Package-size cost of compressing in blocks (the first 32 MiB of the 200 MiB file):"
head -c 33554432 "$bench/big-200/payload/big.txt" >"$bench/big-32.txt"
"$root/build/native/bench/block_cost" "$bench/big-32.txt" | sed 's/^/  /'
rm -f "$bench/big-32.txt"
