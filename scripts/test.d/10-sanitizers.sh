#!/usr/bin/env bash
# Builds the tests twice more, under AddressSanitizer with UndefinedBehaviorSanitizer and under
# ThreadSanitizer, and runs them. Gets the native build folder as $1; the sanitizer builds go
# beside it ("$1-asan", "$1-tsan"). Installs nothing.
#
# Cost on CI: only the unit tests' binaries are built, at -Og -g1. ASan+UBSan runs every unit test;
# TSan those of the test programs marked THREADS, whose code starts threads or shares state between
# threads (cmake/TestPrograms.cmake says how to choose). The integration tests (the tools, the
# probe and the program run as processes, on the virtual seat) are left out of these builds: they
# drive the same libraries that the unit tests check here, and building and running them twice
# more costs CI minutes it lacks on two cores.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
suppressions="$root/scripts/sanitizers"
jobs=$(nproc)

# Any undefined behaviour ends the test that hit it; a leak, a bad access or a data race fails it.
export ASAN_OPTIONS="detect_leaks=1:detect_stack_use_after_return=1:strict_init_order=1"
export LSAN_OPTIONS="suppressions=$suppressions/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export TSAN_OPTIONS="suppressions=$suppressions/tsan.supp:second_deadlock_stack=1:print_suppressions=0"

# configure <folder> <sanitizers> <extra compiler flags>
configure() {
  # -g1 keeps file and line in every report frame (not the inlined ones) for a quarter less
  # compile time than -g; rebuild with -g to debug a finding. -Og instead of -O1: the instrumented
  # code of both sanitizers compiles in a fifth to a half less time (GCC's -O1 spends long on
  # UBSan's checks), the tests run as fast, and fewer frames are inlined away.
  local flags="-Og -g1 $3"
  # No build type: its flags would override -Og. Warnings stay warnings here (the sanitizers add
  # their own, such as -Wtsan on fences); the native build holds the line on them.
  # Sources in batches (DREVANE_UNITY_BUILD): these folders are never edited in.
  cmake -S "$root" -B "$1" -G Ninja -DCMAKE_BUILD_TYPE= -DDREVANE_BENCH=OFF \
    -DDREVANE_UNITY_BUILD=ON -DDREVANE_SANITIZE="$2" -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" >/dev/null
}

# test_targets <folder>: every test binary of the tree
test_targets() {
  ninja -C "$1" -t targets all | sed -n 's/^\([A-Za-z0-9_]*_tests\): phony$/\1/p' |
    grep -v '^cmake_object_order_depends_target_' | sort -u
}

# build_and_test <folder> <ctest arguments...>
build_and_test() {
  local folder=$1 started=$SECONDS
  shift
  mapfile -t targets < <(test_targets "$folder")
  cmake --build "$folder" -j "$jobs" --target "${targets[@]}" || return 1
  echo "-- $(basename "$folder"): built in $((SECONDS - started)) s"
  started=$SECONDS
  (cd "$folder" && ctest --output-on-failure -j "$jobs" --timeout 300 "$@") || return 1
  echo "-- $(basename "$folder"): tests ran in $((SECONDS - started)) s"
}

# Both sanitizers run even when the first fails, so one CI run shows every finding.
failed=()

asan="$1-asan"
# float-cast-overflow is not part of "undefined" in GCC; a float out of an integer's range is
# exactly what telemetry and sample conversions must never convert unchecked.
configure "$asan" address,undefined "-fsanitize=float-cast-overflow -fno-sanitize-recover=all"
build_and_test "$asan" || failed+=(address,undefined)

tsan="$1-tsan"
configure "$tsan" thread ""
build_and_test "$tsan" || failed+=(thread)

if ((${#failed[@]})); then
  # Repeated last, so that the end of the log names the failures of both builds.
  for folder in "$asan" "$tsan"; do
    failures="$folder/Testing/Temporary/LastTestsFailed.log"
    if [[ -s "$failures" ]]; then sed "s|^|$(basename "$folder") failed: |" "$failures" >&2; fi
  done
  echo "sanitizer tests failed: ${failed[*]}" >&2
  exit 1
fi
