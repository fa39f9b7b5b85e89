#!/usr/bin/env bash
# The tests that start the program, its web view or scripts/run leave the home of whoever runs them
# alone. With HOME an empty folder and no XDG folder set, one start of each kind runs as its tests
# run it: scripts/run as run_stops_everything starts it (through private_home.sh, as CTest does,
# ended by TERM), the program under WebKitWebDriver as the window tests start it, and the program
# under xvfb-run as the set-up tests start it. Afterwards that folder must still be empty, and the
# temporary folder, empty before, must hold none of the folders they or their tools make: a private
# home or seat (drevane-*), an X display's authority (xvfb-run.*), a sound client's runtime folder
# (pulse-*).
#   tests_keep_out_of_home.sh REPOSITORY BUILD_FOLDER WINDOW_TESTS SETUP_INTEGRATION_TESTS
set -euo pipefail
root=$1
build=$2
window_tests=$3
setup_tests=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/home" "$work/tmp"

# The command as a test runs it on a machine whose user has a home and no XDG folders set; every
# temporary folder goes under $work/tmp, where what is left afterwards is seen.
as_a_test() {
  env -u XDG_CONFIG_HOME -u XDG_DATA_HOME -u XDG_CACHE_HOME -u XDG_STATE_HOME -u XDG_RUNTIME_DIR \
    -u XDG_DOCUMENTS_DIR HOME="$work/home" TMPDIR="$work/tmp" "$@"
}

failures=0
check() {
  local name=$1
  shift
  echo "--- $name"
  as_a_test "$@" || { echo "FAIL: $name did not pass"; failures=$((failures + 1)); }
}
check "scripts/run" "$root/scripts/tests/private_home.sh" \
  "$root/scripts/tests/run_stops_everything.sh" "$root" "$build" TERM
check "the window" xvfb-run -a "$window_tests" \
  --gtest_filter=Window.ServesTheFrontEndThroughItsOwnScheme
check "the program" "$setup_tests" --gtest_filter='DrevaneWithoutSeat.*'

left=$(find "$work/home" -mindepth 1 -maxdepth 4)
if [[ -n "$left" ]]; then
  echo "FAIL: the tests wrote into the home they were started with:"
  echo "$left"
  failures=$((failures + 1))
fi
left=$(find "$work/tmp" -mindepth 1 -maxdepth 1 \( -name 'drevane-*' -o -name 'xvfb-run.*' -o \
  -name 'pulse-*' \))
if [[ -n "$left" ]]; then
  echo "FAIL: temporary folders left behind:"
  echo "$left"
  failures=$((failures + 1))
fi
exit $((failures > 0))
