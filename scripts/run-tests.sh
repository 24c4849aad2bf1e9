#!/usr/bin/env bash
# Sets up the machine if needed, builds, and runs every test suite under Wine (no display).
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
bash "$here/scripts/setup.sh"
bash "$here/scripts/build.sh"
. "$here/scripts/wine-env.sh"
unset DISPLAY
status=0
# One suite at a time: every suite shares the prefix's desktop, and suites that check
# activation and foreground windows would otherwise take focus from each other.
(cd "$build" && ctest --output-on-failure "$@") || status=$?
wineserver -k 2>/dev/null || true
exit $status
