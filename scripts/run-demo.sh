#!/usr/bin/env bash
# Sets up the machine if needed, builds, and shows a sample activity in the host on the
# reference channel service. With a display the window stays until you close it; without
# one the host runs on a virtual screen and saves screenshots into build/screenshots/.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
bash "$here/scripts/setup.sh"
bash "$here/scripts/build.sh"
. "$here/scripts/wine-env.sh"
activity=${1:-1001}
host="$build/bin/QuillboxHost.exe"
if [ -n "${DISPLAY:-}" ]; then
  exec wine "$host" "$activity"
fi
exec bash "$here/scripts/screenshots.sh" "$activity"
