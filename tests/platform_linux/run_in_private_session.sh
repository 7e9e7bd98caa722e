#!/bin/sh
# Runs a test program inside a private D-Bus session with its own HOME, XDG_DATA_HOME
# and XDG_RUNTIME_DIR, so that nothing touches the user's session or keyring.
#   run_in_private_session.sh keyring PROGRAM [ARGS...]  with a pre-unlocked gnome-keyring
#   run_in_private_session.sh bare PROGRAM [ARGS...]     with no keyring started
set -eu
mode=$1
shift
exec dbus-run-session -- sh -c '
  mode=$1
  shift
  scratch=$(mktemp -d)
  trap "rm -rf \"$scratch\"" EXIT
  mkdir -p "$scratch/home" "$scratch/data" "$scratch/runtime"
  chmod 700 "$scratch/runtime"
  export HOME="$scratch/home" XDG_DATA_HOME="$scratch/data" XDG_RUNTIME_DIR="$scratch/runtime"
  if [ "$mode" = keyring ]; then
    # Unlocked up front: a locked keyring would ask for its password in a dialog.
    printf %s test-password |
      gnome-keyring-daemon --unlock --components=secrets --daemonize >/dev/null
    # The daemon claims its bus name shortly after it forks. A client that comes
    # earlier makes the bus start a second, locked keyring that asks for a password.
    tries=0
    until dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
          org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null |
          grep -q "boolean true"; do
      tries=$((tries + 1))
      [ "$tries" -le 100 ] || { echo "gnome-keyring did not start" >&2; exit 1; }
      sleep 0.05
    done
  fi
  "$@"
' sh "$mode" "$@"
