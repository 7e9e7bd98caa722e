#!/bin/sh
# Runs a test program inside a private D-Bus session with its own HOME, XDG_DATA_HOME
# and XDG_RUNTIME_DIR, so that nothing touches the user's session or keyring.
#   run_in_private_session.sh keyring PROGRAM [ARGS...]  with a pre-unlocked gnome-keyring
#   run_in_private_session.sh bare PROGRAM [ARGS...]     with no keyring started
set -eu
mode=$1
shift
exec dbus-run-session -- sh -c '
  keyring_script=$1 mode=$2
  shift 2
  scratch=$(mktemp -d)
  trap "rm -rf \"$scratch\"" EXIT
  mkdir -p "$scratch/home" "$scratch/data" "$scratch/runtime"
  chmod 700 "$scratch/runtime"
  export HOME="$scratch/home" XDG_DATA_HOME="$scratch/data" XDG_RUNTIME_DIR="$scratch/runtime"
  if [ "$mode" = keyring ]; then
    sh "$keyring_script"
  fi
  "$@"
' sh "$(dirname "$0")/start_unlocked_keyring.sh" "$mode" "$@"
