#!/usr/bin/env bash
# Set-up for a fresh Debian 12 machine.
#   tools/setup.sh run   install what is missing, build, start the console on
#                        the demo machine root (created when missing)
#   tools/setup.sh test  install what is missing, build, run every test and
#                        a short pass of the benchmarks
set -euo pipefail
mode=${1:-run}
here=$(cd "$(dirname "$0")/.." && pwd)
build=${CORVANE_BUILD:-$here/build}
jobs=$(nproc 2>/dev/null || echo 4)

packages=(build-essential cmake pkg-config qt6-base-dev libsqlite3-dev
  libcurl4-openssl-dev libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth fonts-dejavu-core)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo=sudo
  echo "Installing: ${missing[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
fi

cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$jobs"

case "$mode" in
  test)
    cd "$build"
    ctest -j"$jobs" --output-on-failure --timeout 600 | tee "$build/ctest.log"
    if [ -z "${CORVANE_SKIP_BENCH:-}" ]; then
      for b in "$build"/bench/bench_*; do
        [ -x "$b" ] || continue
        echo "== $(basename "$b")"
        QT_QPA_PLATFORM=offscreen "$b" --benchmark_min_time=0.05 2>&1 | tail -n 40
      done
    fi
    # The test count again as the last line, after the benchmark output.
    summary=$(grep -E "tests passed, [0-9]+ tests failed out of [0-9]+" "$build/ctest.log" | tail -n 1)
    failed=$(sed -E 's/.* ([0-9]+) tests failed out of ([0-9]+).*/\1/' <<<"$summary")
    total=$(sed -E 's/.* tests failed out of ([0-9]+).*/\1/' <<<"$summary")
    echo "ctest: $((total - failed)) passed, $failed failed"
    ;;
  run)
    root=${CORVANE_ROOT:-$HOME/.corvane/machine}
    export CORVANE_ROOT=$root
    if [ ! -e "$root/registry.txt" ]; then
      echo "Creating the demo machine root in $root"
      "$build/tools/corvane-demo" "$root" "$build/modules"
    fi
    if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
      echo "No display: starting the console under Xvfb"
      exec xvfb-run -a -s "-screen 0 1366x768x24" "$build/corvane"
    fi
    exec "$build/corvane"
    ;;
  *) echo "usage: $0 run|test" >&2; exit 2 ;;
esac
