#!/bin/sh
# Runs a program on a private virtual X display inside a private D-Bus session, with its
# own HOME, XDG_DATA_HOME, XDG_CONFIG_HOME, XDG_CACHE_HOME and XDG_RUNTIME_DIR, so that
# nothing reaches the user's display, session or files.
#   run_on_display.sh PROGRAM [ARGS...]
set -eu
exec xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp -noreset" dbus-run-session -- sh -c '
  scratch=$(mktemp -d)
  trap "rm -rf \"$scratch\"" EXIT
  mkdir -p "$scratch/home" "$scratch/data" "$scratch/config" "$scratch/cache" "$scratch/runtime"
  chmod 700 "$scratch/runtime"
  export HOME="$scratch/home" XDG_DATA_HOME="$scratch/data" XDG_CONFIG_HOME="$scratch/config" \
    XDG_CACHE_HOME="$scratch/cache" XDG_RUNTIME_DIR="$scratch/runtime" NO_AT_BRIDGE=1
  "$@"
' sh "$@"
