#!/usr/bin/env bash
# Builds the Windows patch tool with mingw-w64 and, when wine64 is installed, runs the Windows
# unit tests and every end-to-end case that needs no Linux-only facility with both the Linux
# and the Windows build, requiring the same outcome and byte-identical files.
# Prints one line per failure, then "N passed, N failed".
set -uo pipefail
cd "$(dirname "$0")/.."
root=$PWD
native=$root/build/windows-native
cross=$root/build/windows
work=$cross/cases
log=$cross/build.log
mkdir -p "$cross"
: >"$log"

passed=0
failed=0
pass() { passed=$((passed + 1)); }
fail() { failed=$((failed + 1)); echo "FAILED: $*"; }
finish() { echo "$passed passed, $failed failed"; [[ $failed -eq 0 ]]; exit; }

jobs=$(nproc)
if ! { cmake -S . -B "$native" -DCMAKE_BUILD_TYPE=Release -DNIVAR_BUILD_BENCH=OFF &&
       cmake --build "$native" -j"$jobs" --target orsa42_img_update orsa42_img_update_e2e patchtool_e2e_runner; } >>"$log" 2>&1; then
  fail "native build (see $log)"
  finish
fi
if ! { cmake -S . -B "$cross" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
         -DNIVAR_PATCHTOOL_ONLY=ON -DCMAKE_BUILD_TYPE=Release \
         -DNIVAR_PATCH_PACK_BLOB="$native/src/patchtool/pack.bin" \
         -DNIVAR_PATCH_TEST_BLOB="$native/tests/patchtool/test_pack.bin" &&
       cmake --build "$cross" -j"$jobs"; } >>"$log" 2>&1; then
  fail "Windows build (see $log)"
  finish
fi

# One file to ship: nothing but system libraries may be imported, and user32 only at run time.
imports=$(x86_64-w64-mingw32-objdump -p "$cross/bin/orsa42_img_update.exe" | awk '/DLL Name/ {print tolower($3)}' | sort -u | tr '\n' ' ')
if [[ "$imports" == "kernel32.dll msvcrt.dll " ]]; then pass; else fail "the Windows tool imports: $imports"; fi

wine=$(command -v wine64 || true)
[[ -z "$wine" && -x /usr/lib/wine/wine64 ]] && wine=/usr/lib/wine/wine64
if [[ -z "$wine" ]]; then
  echo "wine64 is not installed: the Windows cases were not run"
  finish
fi
export WINEPREFIX=$cross/wineprefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" DISPLAY=
timeout 300 "$wine" wineboot --init >>"$log" 2>&1

if timeout 300 "$wine" "$cross/bin/patchtool_windows_test.exe" >>"$log" 2>&1; then
  pass
else
  fail "Windows file layer tests (see $log)"
fi

runner=$native/bin/patchtool_e2e_runner
for name in $("$runner" --list --portable); do
  rm -rf "$work/linux/$name" "$work/windows/$name"
  mkdir -p "$work/linux/$name" "$work/windows/$name"
  linux_out=$("$runner" "$name" "$work/linux/$name" "$native/bin/orsa42_img_update_e2e" 2>&1)
  linux_rc=$?
  windows_out=$(timeout 600 "$runner" "$name" "$work/windows/$name" "$wine" "$cross/bin/orsa42_img_update_e2e.exe" 2>&1)
  windows_rc=$?
  if [[ $linux_rc -ne 0 ]]; then
    fail "$name on Linux: $linux_out"
  elif [[ $windows_rc -ne 0 ]]; then
    fail "$name on Windows: $windows_out"
  elif ! difference=$(diff -r "$work/linux/$name" "$work/windows/$name" 2>&1); then
    fail "$name: the builds left different files: $difference"
  else
    pass
  fi
  # The cases' packs can be large (sparse past 4 GiB); keep only failures' files.
  [[ $linux_rc -eq 0 && $windows_rc -eq 0 ]] && rm -rf "$work/linux/$name" "$work/windows/$name"
done
finish
