#!/usr/bin/env bash
# Prepares a Debian 12 machine to build and test Quillbox: cross compiler, Wine,
# the jsoncpp and pugixml source tarballs, and a warm Wine prefix in the build folder.
# Idempotent: a machine that already has everything is ready in seconds.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${BUILD_DIR:-$here/build}
cache=${THIRD_PARTY_CACHE:-$here/.cache/third_party}
export DEBIAN_FRONTEND=noninteractive

as_root() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }

# clang-14 and its compiler runtime build the form engine's fuzz targets for this machine
# (libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer).
packages=(g++-mingw-w64-i686 wine wine32:i386 wine64 xvfb xauth fonts-wqy-microhei
          imagemagick cmake ninja-build googletest dpkg-dev python3 clang-14 libclang-rt-14-dev)

missing=()
for p in "${packages[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done

need_src=0
ls "$cache"/libjsoncpp_*.orig.tar.gz >/dev/null 2>&1 || need_src=1
ls "$cache"/pugixml_*.orig.tar.gz >/dev/null 2>&1 || need_src=1

if [ ${#missing[@]} -gt 0 ] || [ $need_src -eq 1 ]; then
  # Source entries are derived from the machine's own binary entries, so no mirror is
  # named here and the sources match the installed release.
  src_list=/etc/apt/sources.list.d/quillbox-src.sources
  if [ ! -f "$src_list" ] && [ -f /etc/apt/sources.list.d/debian.sources ]; then
    sed 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources \
      | as_root tee "$src_list" >/dev/null
  fi
  dpkg --print-foreign-architectures | grep -qx i386 || as_root dpkg --add-architecture i386
  as_root apt-get update -qq
fi

if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  as_root apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

if [ $need_src -eq 1 ]; then
  mkdir -p "$cache"
  (cd "$cache" && apt-get source --download-only -qq libjsoncpp pugixml >/dev/null)
fi

# Warm a Wine prefix with the null graphics driver: real windows and message loops,
# no display needed.
prefix=$build/wineprefix
if [ ! -f "$prefix/.quillbox-ready" ]; then
  mkdir -p "$build"
  export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
  wineboot -i >/dev/null 2>&1 || true
  wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f >/dev/null 2>&1
  wineserver -w || true
  wineserver -k || true
  touch "$prefix/.quillbox-ready"
fi
echo "setup: ready"
