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
  googletest libgtest-dev
  libtomlplusplus-dev
  wine64 xvfb
  dpkg-dev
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

# The bzip2 library has no Windows build in Debian; its source package is fetched at
# build time, which needs the source lists switched on (deb822 or one-line style).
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
