#!/usr/bin/env bash
# scripts/run on a headless machine without a sound server, ended by TERM, INT and HUP in turn
# (or by the signals named): each time the program, the virtual display and the virtual seat are
# gone within 10 s of the signal, and the script exits with 128 + the signal's number. Every process
# of a run carries a marker in its environment, so that whatever outlives the script is found, also
# when it was reparented or started itself again.
#   run_stops_everything.sh REPOSITORY BUILD_FOLDER [SIGNAL...]
set -euo pipefail
root=$1
build=$2
signals=("${@:3}")
((${#signals[@]})) || signals=(TERM INT HUP)
# scripts/run installs what is missing and builds first. With the flags this folder was configured
# with (CI's or not, see scripts/build) that is a quick check that changes nothing.
if grep -q '^DREVANE_WERROR:BOOL=ON' "$build/CMakeCache.txt"; then export CI=true; else unset CI; fi
work=$(mktemp -d)
mark="DREVANE_RUN_TEST=$$-$RANDOM"
marked() { grep -l -s -a -F -x -z "$mark" /proc/[0-9]*/environ | cut -d/ -f3 || true; }
cleanup() {
  local left
  left=$(marked)
  [[ -z "$left" ]] || kill -KILL $left 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

failures=0
for signal in "${signals[@]}"; do
  echo "--- SIG$signal"
  mkdir -p "$work/docs"
  # A job of its own, as from a terminal: a background command of a script ignores INT otherwise.
  set -m
  env -u DISPLAY -u WAYLAND_DISPLAY "$mark" PULSE_SERVER=unix:/nonexistent \
    XDG_DOCUMENTS_DIR="$work/docs" DREVANE_BUILD_DIR="$build" \
    "$root/scripts/run" >"$work/out" 2>"$work/err" &
  run=$!
  set +m
  # The program runs once the seat search has printed its finding.
  for _ in $(seq 1 1200); do
    grep -q "Found matching output device" "$work/out" && break
    kill -0 "$run" 2>/dev/null || break
    sleep 0.1
  done
  if ! grep -q "Found matching output device" "$work/out"; then
    echo "FAIL: the program did not start"
    cat "$work/err"
    failures=$((failures + 1))
    kill -KILL -- "-$run" 2>/dev/null || true
    continue
  fi
  kill "-$signal" "$run"
  signalled=$SECONDS
  left=
  for _ in $(seq 1 100); do
    left=$(marked)
    [[ -n "$left" ]] || break
    sleep 0.1
  done
  took=$((SECONDS - signalled))
  status=0
  wait "$run" || status=$?
  grep "^run:" "$work/err"
  if [[ -n "$left" ]]; then
    echo "FAIL: 10 s after SIG$signal these processes of the run are left:"
    ps -o pid,ppid,pgid,args -p "$(tr '\n' ',' <<<"$left" | sed 's/,$//')" || true
    failures=$((failures + 1))
    kill -KILL $left 2>/dev/null || true
  else
    echo "nothing left after ${took} s"
  fi
  expected=$((128 + $(kill -l "$signal")))
  if ((status != expected)); then
    echo "FAIL: scripts/run exited with $status, not $expected"
    failures=$((failures + 1))
  fi
  rm -rf "$work/docs"
done
exit $((failures > 0))
