#!/usr/bin/env bash
# A monkey play: the demo game headless under the sanitizer build, driven for SECONDS (default
# 300) by random input from a seeded generator. Fails on a crash, a sanitizer report or a leak,
# a hang (the game must take its quit when the time is up and end), or an error the engine
# reports. A game the monkey quits early starts again with the next seed until the time is
# spent. Every seed is printed: `scripts/monkey.sh SECONDS SEED` replays a run.
#   scripts/monkey.sh [SECONDS] [SEED]      NIVAR_MONKEY_BUILD: the build folder (build/sanitize)
set -uo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-300}
seed=${2:-$((RANDOM * 32768 + RANDOM))}
build=${NIVAR_MONKEY_BUILD:-build/sanitize}
grace=120

if [[ ! -x $build/bin/nivar || ! -x $build/bin/nivar-monkey-input || ! -d $build/demo_game ]]; then
  set -e
  scripts/deps.sh
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DNIVAR_SANITIZE=ON -DNIVAR_BUILD_BENCH=OFF >/dev/null
  cmake --build "$build" -j"$(nproc)" --target nivar nivar-monkey-input demo_game
  set +e
fi

work=$(mktemp -d /tmp/nivar-monkey.XXXXXX)
trap 'rm -rf "$work"' EXIT
export LSAN_OPTIONS="suppressions=$PWD/cmake/lsan_suppressions.txt"
export ASAN_OPTIONS="detect_leaks=1"
export UBSAN_OPTIONS="print_stacktrace=1"

fail() {
  echo "monkey: FAILED (seed $1): $2"
  [[ -f $work/out.txt ]] && tail -n 60 "$work/out.txt"
  exit 1
}

remaining=$seconds
round=0
while ((remaining >= 10)); do
  round_seed=$(((seed + round) % 4294967296))
  echo "monkey: seed $round_seed, $remaining s (replay: scripts/monkey.sh $remaining $round_seed)"
  game=$work/game
  rm -rf "$game" "$work/home"
  cp -r "$build/demo_game" "$game"
  printf '\n[SystemState]\nErrorLog=1\n' >>"$game/NIVAR.INI"
  mkdir -p "$work/home"
  "$build/bin/nivar-monkey-input" "$round_seed" "$remaining" >"$work/input.txt" ||
    fail "$round_seed" "the input generator failed"
  started=$(date +%s)
  XDG_RUNTIME_DIR=$work/home XDG_CONFIG_HOME=$work/home/config \
    XDG_DOCUMENTS_DIR=$work/home/documents \
    timeout -k 10 $((remaining + grace)) "$build/bin/nivar" "$game" --headless \
    --input "$work/input.txt" --quit-after $((remaining * 1000)) >"$work/out.txt" 2>&1
  rc=$?
  took=$(($(date +%s) - started))
  if grep -qE "ERROR: (Address|Leak)Sanitizer|runtime error:|SUMMARY: [A-Za-z]+Sanitizer" \
    "$work/out.txt"; then
    fail "$round_seed" "a sanitizer report"
  fi
  ((rc == 124 || rc == 137)) && fail "$round_seed" "a hang: no end ${grace} s after the quit"
  ((rc == 0 || rc == 1)) || fail "$round_seed" "exit code $rc"
  if [[ -s $game/ErrorLog.txt ]]; then
    cat "$game/ErrorLog.txt"
    fail "$round_seed" "the engine reported errors"
  fi
  echo "monkey: played $took s, ended with $rc"
  remaining=$((remaining - took))
  round=$((round + 1))
done
echo "monkey: passed"
