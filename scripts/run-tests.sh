#!/usr/bin/env bash
# Sets up the machine if needed, builds, and runs every test suite under Wine (no display).
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
bash "$here/scripts/setup.sh"
bash "$here/scripts/build.sh"
. "$here/scripts/wine-env.sh"
unset DISPLAY
status=0
# Suites side by side, one job per core: each runs on a desktop of its own
# (tests/support/OwnDesktop), so none takes focus from another. Arguments go to ctest
# (-j1 runs them one at a time).
(cd "$build" && ctest --output-on-failure -j "$(nproc)" "$@") || status=$?
wineserver -k 2>/dev/null || true
exit $status
