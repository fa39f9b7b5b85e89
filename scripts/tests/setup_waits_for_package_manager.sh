#!/usr/bin/env bash
# scripts/setup waits while another package manager holds one of its locks, says so, and goes on
# once the lock is free. apt-get works on a private copy of the package state (APT_CONFIG) with no
# package sources, so that no lock of the machine is touched; in that copy, and to a replaced
# dpkg-query, one wanted package is not installed. The empty lists have no candidate for it: the
# install fails after the wait, which shows that set-up got past the lock.
set -euo pipefail
setup=$1
if [[ $(id -u) -ne 0 ]]; then
  echo "needs root: scripts/setup would ask sudo"
  exit 77
fi
missing=ninja-build
work=$(mktemp -d)
holder=
setup_pid=
cleanup() {
  [[ -z "$holder" ]] || kill "$holder" 2>/dev/null || true
  [[ -z "$setup_pid" ]] || kill "$setup_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$work/lists/partial" "$work/dpkg" "$work/cache/archives/partial" "$work/parts" "$work/bin"
awk -v RS= -v ORS='\n\n' -v skip="Package: $missing" '$0 !~ "^" skip "\n"' /var/lib/dpkg/status \
  >"$work/dpkg/status"
: >"$work/sources.list"
cat >"$work/apt.conf" <<CONF
Dir::State::Lists "$work/lists";
Dir::State::status "$work/dpkg/status";
Dir::Cache "$work/cache";
Dir::Etc::sourcelist "$work/sources.list";
Dir::Etc::sourceparts "$work/parts";
CONF
cat >"$work/bin/dpkg-query" <<FAKE
#!/bin/sh
[ "\$3" = $missing ] && exit 1
echo "install ok installed"
FAKE
chmod +x "$work/bin/dpkg-query"

failures=0
fail() {
  echo "FAIL ($lock): $1"
  failures=$((failures + 1))
}
for lock in lists/lock dpkg/lock-frontend; do
  echo "--- another package manager holds $lock"
  # The holder takes the kind of lock apt-get and dpkg take (fcntl) and keeps it until killed.
  rm -f "$work/held"
  python3 -c '
import fcntl, os, sys, time
fd = os.open(sys.argv[1], os.O_RDWR | os.O_CREAT, 0o640)
fcntl.lockf(fd, fcntl.LOCK_EX)
open(sys.argv[2], "w").close()
time.sleep(600)
' "$work/$lock" "$work/held" &
  holder=$!
  while [[ ! -e "$work/held" ]]; do sleep 0.05; done

  APT_CONFIG="$work/apt.conf" PATH="$work/bin:$PATH" "$setup" >"$work/output" 2>&1 &
  setup_pid=$!
  # Set-up says that it waits, and still runs, while the lock is held.
  for _ in $(seq 1 600); do
    grep -q "^setup: waiting for another package manager" "$work/output" && break
    kill -0 "$setup_pid" 2>/dev/null || break
    sleep 0.1
  done
  grep -q "^setup: waiting for another package manager" "$work/output" || fail "no line saying that it waits"
  sleep 2
  kill -0 "$setup_pid" 2>/dev/null || fail "it ended while the lock was held"
  kill "$holder"
  wait "$holder" 2>/dev/null || true
  holder=
  status=0
  wait "$setup_pid" || status=$?
  setup_pid=
  cat "$work/output"
  echo "--- status $status"
  grep -q -E "Unable to locate package $missing|Package '$missing' has no installation candidate" \
    "$work/output" ||
    fail "the install did not run after the lock was freed"
  if grep -v "^setup: waiting" "$work/output" | grep -q "Could not get lock"; then
    fail "apt-get's lock error reached the end"
  fi
done
exit $((failures > 0))
