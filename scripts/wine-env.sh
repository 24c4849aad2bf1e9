# Sourced by the scripts: the build's own Wine prefix, quiet, without .NET and Gecko.
here=${here:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}
build=${BUILD_DIR:-$here/build}
export WINEPREFIX=$build/wineprefix WINEDEBUG=${WINEDEBUG:--all} WINEDLLOVERRIDES="mscoree,mshtml="
