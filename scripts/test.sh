#!/usr/bin/env bash
# Builds everything and runs every test: a release build, then the sanitizer build, then the
# Windows build of the patch tool under wine64. The benchmarks are left out of both builds: no
# test runs them; a build configured with the default -DNIVAR_BUILD_BENCH=ON makes them.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh

jobs=$(nproc)
run_suite() {
  local dir=$1; shift
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE="$@" >/dev/null
  cmake --build "$dir" -j"$jobs"
  ctest --test-dir "$dir" -j"$jobs" --output-on-failure
}

run_suite build/release RelWithDebInfo -DNIVAR_BUILD_BENCH=OFF
run_suite build/sanitize Debug -DNIVAR_SANITIZE=ON -DNIVAR_BUILD_BENCH=OFF
if [[ -x scripts/test-windows.sh ]]; then
  scripts/test-windows.sh
fi
