#!/usr/bin/env bash
# Configures and builds into build/ (or $BUILD_DIR) with the mingw-w64 toolchain. The
# jsoncpp and pugixml tarballs are taken from $THIRD_PARTY_CACHE, as scripts/setup.sh does.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${BUILD_DIR:-$here/build}
generator=()
command -v ninja >/dev/null && generator=(-G Ninja)
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$here" -B "$build" "${generator[@]}" \
    -DCMAKE_TOOLCHAIN_FILE="$here/cmake/i686-w64-mingw32.cmake" \
    -DCMAKE_BUILD_TYPE=${BUILD_TYPE:-RelWithDebInfo} \
    -DQUILL_THIRD_PARTY_CACHE="${THIRD_PARTY_CACHE:-$here/.cache/third_party}" >/dev/null
fi
cmake --build "$build" --parallel "$(nproc)"
