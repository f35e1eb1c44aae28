#!/usr/bin/env bash
# Fuzzes the parsers longer than the test command does: each target (all by default) for SECONDS
# (60 by default) from its corpus and past findings. Inputs that reach new code are merged into
# fuzz/corpus/<target>; a crash, leak, timeout or memory blow-up is kept in
# fuzz/regressions/<target>/ and fails the run: fix it at its cause, and CTest replays it from
# then on.
#   scripts/fuzz.sh [SECONDS] [TARGET...]      NIVAR_FUZZ_BUILD: the build folder (build/sanitize)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
shift $(($# > 0 ? 1 : 0))
build=${NIVAR_FUZZ_BUILD:-build/sanitize}
targets=("$@")
if ((${#targets[@]} == 0)); then
  for source in fuzz/targets/*_fuzz.cpp; do targets+=("$(basename "$source" _fuzz.cpp)"); done
fi

scripts/deps.sh
if [[ -f $build/CMakeCache.txt ]] &&
  ! grep -q '^CMAKE_CXX_COMPILER:[A-Z]*=.*clang' "$build/CMakeCache.txt"; then
  rm -rf "$build"  # made by another compiler: it cannot be switched over in place
fi
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DNIVAR_SANITIZE=ON -DNIVAR_FUZZ=ON -DNIVAR_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target "${targets[@]/#/fuzz_}"

export LSAN_OPTIONS="suppressions=$PWD/cmake/lsan_suppressions.txt"
work=$(mktemp -d /tmp/nivar-fuzz.XXXXXX)
trap 'rm -rf "$work"' EXIT
limits=(-rss_limit_mb=2048 -timeout=20)
failed=()
for t in "${targets[@]}"; do
  fuzzer=$build/bin/fuzz_$t
  corpus=fuzz/corpus/$t
  found=fuzz/regressions/$t
  mkdir -p "$work/$t/new" "$work/$t/findings" "$corpus"
  seeds=("$corpus")
  [[ -d $found ]] && seeds+=("$found")
  options=("${limits[@]}" -max_total_time="$seconds" -print_final_stats=1
    -artifact_prefix="$work/$t/findings/")
  [[ -f fuzz/dict/$t.dict ]] && options+=(-dict="fuzz/dict/$t.dict")
  echo "fuzz: $t for $seconds s"
  set +e
  "$fuzzer" "${options[@]}" "$work/$t/new" "${seeds[@]}" >"$work/$t/log" 2>&1
  set -e
  grep -E "^(stat::number_of_executed_units|stat::new_units_added)" "$work/$t/log" || true
  "$fuzzer" "${limits[@]}" -merge=1 "$corpus" "$work/$t/new" >/dev/null 2>&1 || true
  if compgen -G "$work/$t/findings/*" >/dev/null; then
    mkdir -p "$found"
    cp "$work/$t/findings/"* "$found/"
    grep -E "ERROR|SUMMARY|runtime error|Test unit written" "$work/$t/log" | head -n 20
    echo "fuzz: $t: findings kept in $found"
    failed+=("$t")
  fi
done
if ((${#failed[@]})); then
  echo "fuzz: findings in ${failed[*]}"
  exit 1
fi
echo "fuzz: no findings"
