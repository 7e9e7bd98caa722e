#!/bin/sh
# Starts a pre-unlocked gnome-keyring in the current D-Bus session and waits until it
# owns its bus name. (A locked keyring would ask for its password in a dialog, and a
# client that comes before the daemon owns the name makes the bus start a second,
# locked keyring.) Needs HOME/XDG_DATA_HOME/XDG_RUNTIME_DIR set to private folders.
set -eu
printf %s test-password | gnome-keyring-daemon --unlock --components=secrets --daemonize >/dev/null
tries=0
until dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
      org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null |
      grep -q "boolean true"; do
  tries=$((tries + 1))
  [ "$tries" -le 100 ] || { echo "gnome-keyring did not start" >&2; exit 1; }
  sleep 0.05
done
