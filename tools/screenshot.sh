#!/usr/bin/env bash
# Makes the README's picture of the main window again: the built console on
# a fresh demo root under Xvfb, the screen captured once the window is up.
#   tools/screenshot.sh [OUTPUT.png]    (default docs/main-window.png)
# Needs a build (corvane, the modules, corvane-demo), xvfb-run, xdotool and
# ImageMagick's import.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${CORVANE_BUILD:-$here/build}

if [ "${1:-}" != "--inside" ]; then
  out=$(realpath -m "${1:-$here/docs/main-window.png}")
  mkdir -p "$(dirname "$out")"
  exec xvfb-run -a -s "-screen 0 1366x768x24" "$0" --inside "$out"
fi

# Inside the X server of xvfb-run.
out=$2
root=$(mktemp -d /tmp/corvane-shot-XXXXXX)
console=
cleanup() {
  [ -n "$console" ] && kill "$console" 2>/dev/null && wait "$console" 2>/dev/null
  rm -rf "$root"
}
trap cleanup EXIT
"$build/tools/corvane-demo" "$root" "$build/modules" >/dev/null
CORVANE_ROOT=$root "$build/corvane" >/dev/null 2>&1 &
console=$!
# The window exists once its title is set; the chart and badges draw soon after.
timeout 60 xdotool search --sync --onlyvisible --name '^Halvorn Dunmark$' >/dev/null
sleep 3
import -window root "$out"
echo "wrote $out"
