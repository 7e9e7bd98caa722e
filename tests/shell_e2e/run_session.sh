#!/bin/sh
# Runs a command on a private virtual X display inside a private D-Bus session with a
# pre-unlocked gnome-keyring and its own HOME and XDG folders, so that nothing reaches
# the user's display, session, keyring or files.
#   run_session.sh COMMAND [ARGS...]
set -eu
exec xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp -noreset" dbus-run-session -- sh -c '
  scratch=$(mktemp -d)
  trap "rm -rf \"$scratch\"" EXIT
  mkdir -p "$scratch/home" "$scratch/data" "$scratch/config" "$scratch/cache" "$scratch/runtime"
  chmod 700 "$scratch/runtime"
  export HOME="$scratch/home" XDG_DATA_HOME="$scratch/data" XDG_CONFIG_HOME="$scratch/config" \
    XDG_CACHE_HOME="$scratch/cache" XDG_RUNTIME_DIR="$scratch/runtime" NO_AT_BRIDGE=1
  # Unlocked up front: a locked keyring would ask for its password in a dialog.
  printf %s e2e-password | gnome-keyring-daemon --unlock --components=secrets --daemonize >/dev/null
  "$@"
' sh "$@"
