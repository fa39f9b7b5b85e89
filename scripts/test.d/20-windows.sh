#!/usr/bin/env bash
# Builds the Windows side of the shared-memory and named-event layer and of the file writer with
# mingw-w64 and runs their tests under wine. Gets the native build folder as $1; the Windows build goes beside it.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build="$1/windows-platform"
werror=OFF
[[ "${CI:-}" == "true" ]] && werror=ON

cmake -S "$root/components/platform/mingw" -B "$build" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DDREVANE_WERROR=$werror >/dev/null
cmake --build "$build" -j "$(nproc)"

# Wine's server is started and warmed up outside ctest: started from inside, its background
# processes keep ctest's output pipe open.
export WINEPREFIX="$build/wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
trap 'wineserver -k >/dev/null 2>&1 || true' EXIT
mkdir -p "$WINEPREFIX"
wineserver -p
wine cmd /c exit </dev/null >/dev/null 2>&1
(cd "$build" && ctest --output-on-failure --timeout 120)
