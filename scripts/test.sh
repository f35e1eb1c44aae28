#!/usr/bin/env bash
# Builds everything and runs every test: a release build, then the sanitizer build with clang
# (which also makes the fuzz targets: CTest replays their corpora and past findings, fuzzes each
# for a few seconds and plays a short monkey game), then the Windows build of the patch tool
# under wine64. The benchmarks are left out of both builds: no test runs them; a build
# configured with the default -DNIVAR_BUILD_BENCH=ON makes them. The release build is the
# players' -O2 without debugging information, which only slows the build.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh

jobs=$(nproc)
link=()
if command -v ld.lld >/dev/null; then
  link=(-DCMAKE_EXE_LINKER_FLAGS=-fuse-ld=lld -DCMAKE_SHARED_LINKER_FLAGS=-fuse-ld=lld)
fi
run_suite() {
  local dir=$1; shift
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE="$@" "${link[@]}" >/dev/null
  cmake --build "$dir" -j"$jobs"
  ctest --test-dir "$dir" -j"$jobs" --output-on-failure
}

run_suite build/release RelWithDebInfo -DNIVAR_BUILD_BENCH=OFF \
  "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -DNDEBUG" "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O2 -DNDEBUG"
# A sanitizer build made by another compiler cannot be switched over in place.
if [[ -f build/sanitize/CMakeCache.txt ]] &&
  ! grep -q '^CMAKE_CXX_COMPILER:[A-Z]*=.*clang' build/sanitize/CMakeCache.txt; then
  rm -rf build/sanitize
fi
run_suite build/sanitize Debug -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DNIVAR_SANITIZE=ON -DNIVAR_FUZZ=ON -DNIVAR_BUILD_BENCH=OFF
if [[ -x scripts/test-windows.sh ]]; then
  scripts/test-windows.sh
fi
