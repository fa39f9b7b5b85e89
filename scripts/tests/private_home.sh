#!/usr/bin/env bash
# Runs a command with a home of its own: HOME, the Documents folder, the XDG data, config, cache
# and state folders and the runtime folder point into a fresh temporary folder, removed when the
# command has ended (a sound client without a runtime folder leaves a pulse-* folder in /tmp). What
# the command's programs keep for the user (a web view's local storage and caches, settings, the
# Documents data) stays out of the home of whoever runs the tests. The status is the command's.
#   private_home.sh COMMAND [ARGUMENT...]
set -euo pipefail
home=$(mktemp -d "${TMPDIR:-/tmp}/drevane-home.XXXXXX")
trap 'rm -rf "$home"' EXIT
export HOME="$home"
export XDG_DOCUMENTS_DIR="$home/Documents" XDG_CONFIG_HOME="$home/.config"
export XDG_DATA_HOME="$home/.local/share" XDG_CACHE_HOME="$home/.cache"
export XDG_STATE_HOME="$home/.local/state"
export XDG_RUNTIME_DIR="$home/.runtime"
mkdir -p "$XDG_DOCUMENTS_DIR" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" \
  "$XDG_STATE_HOME"
mkdir -m 700 "$XDG_RUNTIME_DIR"
"$@"
