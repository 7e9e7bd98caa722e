#!/bin/sh
# Runs a command on a private virtual X display inside a private D-Bus session with a
# pre-unlocked gnome-keyring and its own HOME and XDG folders (see
# tests/shell_linux/run_on_display.sh).
exec sh "$(dirname "$0")/../shell_linux/run_on_display.sh" --keyring "$@"
