#!/usr/bin/env bash
# Cross-builds the core libraries and their unit tests for 64-bit Windows with mingw-w64 (the main
# CMake tree with DREVANE_CORE_ONLY) and runs the tests under wine, one ctest run per library, with
# a summary line each. Gets the native build folder as $1; the Windows build goes beside it.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build="$1/windows"
# The core libraries, bottom first, by their folders: one ctest run each.
libraries=(components/logging components/concurrency components/json components/net
  components/platform components/gaugelet components/telemetry components/analytics
  apps/simracing/effects)
werror=OFF
[[ "${CI:-}" == "true" ]] && werror=ON

started=$SECONDS
"$root/scripts/windows/build-deps" "$build/deps"
echo "-- windows: libraries ready in $((SECONDS - started)) s"

# Wine's server is started and warmed up outside ctest: started from inside, its background
# processes keep ctest's output pipe open. The build needs it too: the recording generator runs
# under wine.
export WINEPREFIX="$build/wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
trap 'wineserver -k >/dev/null 2>&1 || true' EXIT
mkdir -p "$WINEPREFIX"
wineserver -p
wine cmd /c exit </dev/null >/dev/null 2>&1

# -O1: it compiles faster than -O2 and the tests need working code, not the fastest (and g++ 12
# warns falsely (-Wrestrict) in std::string at -O3). Sources in batches (DREVANE_UNITY_BUILD), as on
# CI: this folder is never edited in.
cmake -S "$root" -B "$build/core" -G Ninja -Wno-dev \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_C_FLAGS_RELEASE="-O1 -DNDEBUG" -DCMAKE_CXX_FLAGS_RELEASE="-O1 -DNDEBUG" \
  -DDREVANE_CORE_ONLY=ON -DDREVANE_BENCH=OFF -DDREVANE_WINDOWS_DEPS="$build/deps" \
  -DDREVANE_UNITY_BUILD=ON \
  -DDREVANE_WERROR=$werror >/dev/null
started=$SECONDS
cmake --build "$build/core" -j "$(nproc)"
echo "-- windows: core built in $((SECONDS - started)) s"

summary=()
failed=0
started=$SECONDS
for folder in "${libraries[@]}"; do
  library=$(basename "$folder")
  log="$build/core/ctest-$library.log"
  status=0
  ctest --test-dir "$build/core/$folder" --output-on-failure --timeout 120 -j "$(nproc)" \
    >"$log" 2>&1 || status=$?
  cat "$log"
  line=$(grep -E '^[0-9]+% tests passed, [0-9]+ tests failed out of [0-9]+' "$log" || true)
  if [[ -z "$line" ]]; then
    summary+=("$library: no tests ran")
    failed=1
    continue
  fi
  total=$(sed -E 's/.* out of ([0-9]+).*/\1/' <<<"$line")
  failures=$(sed -E 's/.* ([0-9]+) tests failed.*/\1/' <<<"$line")
  skipped=$(grep -cE '^\s*[0-9]+ - .* \(Skipped\)$' "$log" || true)
  summary+=("$library: $((total - failures - skipped)) of $total passed, $failures failed, $skipped skipped")
  ((status == 0)) || failed=1
done
echo "-- windows: tests ran in $((SECONDS - started)) s"
echo "== Windows (mingw-w64, wine): unit tests per library"
printf '%s\n' "${summary[@]}"
exit $failed
