#!/usr/bin/env bash
# Shows sample activities in the real host on a virtual display and saves a screenshot of
# each: scripts/screenshots.sh [--docs] [activity id[@control] ...]
#   (default: 1001 1001@feedback_f 1001@down 1002 1003 1005 1020 1021 1024; "@control" clicks that
#   control of the window first, as a user would, to show another page or a question)
# Needs a finished build (bash scripts/build.sh). Pictures go to $BUILD_DIR/screenshots/;
# with --docs the window alone is also cut out into docs/screenshots/.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${BUILD_DIR:-$here/build}
out=${SCREENSHOT_DIR:-$build/screenshots}
display=${SCREENSHOT_DISPLAY:-}
host_exe=$build/bin/QuillboxHost.exe
docs=0
if [ "${1:-}" = "--docs" ]; then docs=1; shift; fi
ids=("$@")
[ ${#ids[@]} -gt 0 ] || ids=(1001 1001@feedback_f 1001@down 1002 1003 1005 1020 1021 1024)

[ -f "$host_exe" ] || { echo "screenshots: $host_exe is missing; build first" >&2; exit 1; }
mkdir -p "$out"

# A prefix of its own with Wine's normal (x11) driver: the test prefix uses the null driver.
# The skins ask for "Microsoft YaHei", which Wine maps to WenQuanYi Micro Hei here.
export WINEPREFIX=$build/wineprefix-x11 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
# A display nobody else uses: another Xvfb on the same number would get our pictures.
if [ -z "$display" ]; then
  for n in $(seq 57 99); do
    if [ ! -e "/tmp/.X$n-lock" ] && ! xdpyinfo -display ":$n" >/dev/null 2>&1; then display=:$n; break; fi
  done
fi
[ -n "$display" ] || { echo "screenshots: no free display number" >&2; exit 1; }
export DISPLAY=$display

Xvfb "$display" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
cleanup() {
  wineserver -k >/dev/null 2>&1 || true
  kill "$xvfb_pid" 2>/dev/null || true
  wait "$xvfb_pid" 2>/dev/null || true
}
trap cleanup EXIT

for _ in $(seq 100); do
  kill -0 "$xvfb_pid" 2>/dev/null || break
  xdpyinfo >/dev/null 2>&1 && break
  sleep 0.1
done
if ! kill -0 "$xvfb_pid" 2>/dev/null || ! xdpyinfo >/dev/null 2>&1; then
  echo "screenshots: Xvfb did not start on $display" >&2
  exit 1
fi

if [ ! -f "$WINEPREFIX/.quillbox-x11-ready" ]; then
  mkdir -p "$WINEPREFIX"
  wineboot -i >/dev/null 2>&1 || true
  for face in "Microsoft YaHei" "微软雅黑"; do
    wine reg add 'HKCU\Software\Wine\Fonts\Replacements' /v "$face" /d "WenQuanYi Micro Hei" /f \
      >/dev/null 2>&1
  done
  wineserver -w || true
  touch "$WINEPREFIX/.quillbox-x11-ready"
fi

# The picture is taken once the screen has something on it and two grabs in a row agree,
# so a window that is still painting is not caught half-drawn.
grab_when_settled() {
  local file=$1 previous="" current
  for _ in $(seq 60); do
    sleep 0.5
    import -display "$display" -window root "$file.tmp.png" 2>/dev/null || continue
    current=$(convert "$file.tmp.png" -format '%#' info:)
    if [ "$current" = "$previous" ] &&
       [ "$(convert "$file.tmp.png" -format '%[fx:standard_deviation>0.01]' info:)" = 1 ]; then
      mv "$file.tmp.png" "$file"
      return 0
    fi
    previous=$current
  done
  rm -f "$file.tmp.png"
  return 1
}

status=0
for shot in "${ids[@]}"; do
  id=${shot%%@*}
  click=""
  [ "$shot" = "$id" ] || click=${shot#*@}
  file=$out/activity-$id${click:+-$click}.png
  args=(--no-dialogs --close-after 15000)
  [ -z "$click" ] || args+=(--click "$click")
  QUILL_NO_DIALOGS=1 wine "$host_exe" "${args[@]}" "$id" >/dev/null 2>&1 &
  host_pid=$!
  if grab_when_settled "$file"; then
    echo "screenshots: $file"
    if [ $docs = 1 ]; then
      case $shot in
        1001) name=valid;; 1001@feedback_f) name=feedback;; 1001@down) name=filebox;;
        1002) name=expired;; 1003) name=invalid;;
        1005) name=empty;; 1030) name=forms;; 1031) name=rereport;; 1032) name=reportall;;
        1020) name=uploads;; 1021) name=reupload;; 1022) name=uploads-closed;; 1024) name=free-uploads;;
        *) name=sample${click:+-$click};;
      esac
      mkdir -p "$here/docs/screenshots"
      convert "$file" -fuzz 1% -trim +repage -strip -define png:exclude-chunks=date,time \
        "$here/docs/screenshots/activity-$id-$name.png"
    fi
  else
    echo "screenshots: nothing to see for activity $shot" >&2
    status=1
  fi
  kill "$host_pid" 2>/dev/null || true
  wait "$host_pid" 2>/dev/null || true
  wineserver -k >/dev/null 2>&1 || true
done
exit $status
