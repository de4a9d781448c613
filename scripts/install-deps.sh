#!/usr/bin/env bash
# Installs the Debian packages that the build and the tests need. Idempotent and
# quick when everything is already there: it only calls apt when something is missing.
set -euo pipefail

packages=(
  cmake ninja-build make pkg-config
  g++ clang-14 libclang-rt-14-dev
  g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix
  binutils-mingw-w64-x86-64 binutils-mingw-w64-i686
  libz-mingw-w64-dev zlib1g-dev libbz2-dev
  libdeflate-dev  # kestrel-pack's DEFLATE encoder (the Windows builds compile its source package)
  googletest libgtest-dev
  libtomlplusplus-dev
  nettle-dev  # SHA-256 of downloaded parts in the native kestrel-pack
  libstb-dev  # stb_image: kestrel-pack reads the authors' PNG, BMP and JPEG pictures
  wine64 xvfb
  fonts-dejavu-core  # a real TrueType font for the font tests
  dpkg-dev
  osslsigncode openssl  # kestrel-pack signs with osslsigncode; the signing tests make a certificate with openssl
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)

if [ ${#missing[@]} -gt 0 ]; then
  echo "install-deps: installing ${missing[*]}"
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The bzip2 and libdeflate libraries have no Windows build in Debian; their source
# packages are fetched at build time, which needs the source lists switched on
# (deb822 or one-line style).
changed=0
sources=/etc/apt/sources.list.d/debian.sources
if [ -f "$sources" ] && ! grep -q '^Types:.*deb-src' "$sources"; then
  "${sudo_cmd[@]}" sed -i 's/^Types: deb$/Types: deb deb-src/' "$sources"
  changed=1
fi
list=/etc/apt/sources.list
if [ -f "$list" ] && grep -q '^deb ' "$list" && ! grep -q '^deb-src ' "$list"; then
  grep '^deb ' "$list" | sed 's/^deb /deb-src /' | "${sudo_cmd[@]}" tee -a "$list" >/dev/null
  changed=1
fi
[ $changed -eq 0 ] || "${sudo_cmd[@]}" apt-get update -qq
echo "install-deps: all build and test packages present"

# 32-bit Windows programs (the product's target). Wine starts every one through
# its 32-bit loader, an i386 Linux program that this kernel cannot execute; qemu's
# user-mode emulator, registered with binfmt_misc, runs it. qemu 10 from backports
# starts a 32-bit process in 1-3 s where bookworm's qemu 7.2 needs about 70 s.
# Where the machine cannot do this, say why and carry on: the tests then skip the
# 32-bit part visibly (tests/wine/wine32-status.sh gives the reason).
wine32_unavailable() {
    echo "install-deps: WARNING: 32-bit Wine cannot be set up here: $1" >&2
    echo "install-deps: the i686 tests and demo will be skipped" >&2
    exit 0
}

binfmt=/proc/sys/fs/binfmt_misc
if ! mountpoint -q "$binfmt"; then
    "${sudo_cmd[@]}" mount -t binfmt_misc binfmt_misc "$binfmt" 2>/dev/null ||
        wine32_unavailable "binfmt_misc cannot be mounted on $binfmt (a container without the right?)"
fi

. /etc/os-release
backports=${VERSION_CODENAME:?}-backports
if [ -f "$sources" ]; then
    bp_list=/etc/apt/sources.list.d/$backports.sources
else
    bp_list=/etc/apt/sources.list.d/$backports.list
fi
changed=0
if [ ! -f "$bp_list" ]; then
    # The same archive and keyring as the main suite's entry.
    if [ -f "$sources" ]; then
        stanza=$(awk -v RS= -v suite="$VERSION_CODENAME" \
            '$0 ~ "(^|\n)Suites:[^\n]*[ \t]" suite "([ \t]|\n|$)" && $0 ~ /(^|\n)Types:[^\n]*deb/ {print; exit}' "$sources")
        uris=$(printf '%s\n' "$stanza" | sed -n 's/^URIs: *//p')
        signed=$(printf '%s\n' "$stanza" | sed -n 's/^Signed-By: *//p')
        [ -n "$uris" ] || wine32_unavailable "no entry for $VERSION_CODENAME in $sources"
        {
            echo "Types: deb"
            echo "URIs: $uris"
            echo "Suites: $backports"
            echo "Components: main"
            [ -z "$signed" ] || echo "Signed-By: $signed"
        } | "${sudo_cmd[@]}" tee "$bp_list" >/dev/null
    else
        line=$(grep -E "^deb +(\[[^]]*\] +)?[^ ]+ +$VERSION_CODENAME +" "$list" | head -n 1)
        [ -n "$line" ] || wine32_unavailable "no entry for $VERSION_CODENAME in $list"
        echo "$line" | sed -E "s/ $VERSION_CODENAME +.*/ $backports main/" |
            "${sudo_cmd[@]}" tee "$bp_list" >/dev/null
    fi
    changed=1
fi
if ! dpkg --print-foreign-architectures | grep -qx i386; then
    "${sudo_cmd[@]}" dpkg --add-architecture i386
    changed=1
fi

installed_version() {
    { dpkg-query -W -f='${Status} ${Version}' "$1" 2>/dev/null || true; } | sed -n 's/^install ok installed //p'
}
qemu_version=$(installed_version qemu-user)
wine32_version=$(installed_version wine32:i386)
need_qemu=0
[ -n "$qemu_version" ] && dpkg --compare-versions "$qemu_version" ge 1:10 || need_qemu=1
if [ $need_qemu -eq 1 ] || [ -z "$wine32_version" ] || [ $changed -eq 1 ]; then
    "${sudo_cmd[@]}" apt-get update -qq
fi
if [ $need_qemu -eq 1 ]; then
    echo "install-deps: installing qemu-user from $backports"
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends \
        -t "$backports" qemu-user
fi

# Registered only once qemu is there: the F flag opens the interpreter at once,
# so that it is found from any mount namespace later.
if [ ! -e "$binfmt/qemu-i386" ]; then
    printf '%s' ':qemu-i386:M::\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00:\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff:/usr/bin/qemu-i386:F' |
        "${sudo_cmd[@]}" tee "$binfmt/register" >/dev/null 2>&1 ||
        wine32_unavailable "qemu-i386 cannot be registered with binfmt_misc"
fi

if [ -z "$wine32_version" ]; then
    # It brings some amd64 Wine packages to its own version as well.
    echo "install-deps: installing wine32:i386"
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends wine32:i386
fi
echo "install-deps: 32-bit Wine present (qemu-user $(installed_version qemu-user), wine32 $(installed_version wine32:i386))"
