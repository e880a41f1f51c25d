#!/usr/bin/env bash
# Set-up for a fresh Debian 12 machine.
#   tools/setup.sh run   install what is missing, build the console and its
#                        tools, start the console on the demo machine root
#                        (created when missing) with the fake agent beside it
#   tools/setup.sh test  install what is missing, build, run every test and
#                        a short pass of the benchmarks
set -euo pipefail
mode=${1:-run}
here=$(cd "$(dirname "$0")/.." && pwd)
build=${CORVANE_BUILD:-$here/build}
jobs=$(nproc 2>/dev/null || echo 4)

packages=(build-essential cmake pkg-config qt6-base-dev libsqlite3-dev
  libcurl4-openssl-dev xvfb xauth fonts-dejavu-core ninja-build)
# Only the tests and benchmarks need these.
[ "$mode" = test ] && packages+=(libgtest-dev libgmock-dev libbenchmark-dev)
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

# Ninja, where installed, schedules the whole build at once; a build folder
# made before keeps the generator it was made with.
generator=()
if [ ! -e "$build/CMakeCache.txt" ] && command -v ninja >/dev/null 2>&1; then
  generator=(-G Ninja)
fi
cmake -S "$here" -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
if [ "$mode" = run ]; then
  # What the console needs, not the tests or the benchmarks.
  cmake --build "$build" -j"$jobs" --target corvane tqmsg zpx corvane-demo corvane-companion corvane-fake-agent
else
  cmake --build "$build" -j"$jobs"
fi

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
    console=("$build/corvane")
    if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
      echo "No display: starting the console under Xvfb"
      console=(xvfb-run -a -s "-screen 0 1366x768x24" "$build/corvane")
    fi
    if [ ! -e "$root/.corvane-demo" ]; then
      exec "${console[@]}"
    fi
    # The demo root's clients answer through the fake agent, on loopback
    # only; it ends with the console.
    "$build/tools/corvane-fake-agent" "$root" &
    agent=$!
    trap 'kill "$agent" 2>/dev/null; wait "$agent" 2>/dev/null' EXIT
    status=0
    "${console[@]}" || status=$?
    exit "$status"
    ;;
  *) echo "usage: $0 run|test" >&2; exit 2 ;;
esac
