#!/bin/sh
# Runs a program on a private virtual X display inside a private D-Bus session, with its
# own HOME, XDG_DATA_HOME, XDG_CONFIG_HOME, XDG_CACHE_HOME and XDG_RUNTIME_DIR, so that
# nothing reaches the user's display, session or files.
#   run_on_display.sh [--keyring] PROGRAM [ARGS...]
# --keyring also starts a pre-unlocked gnome-keyring in the session.
# Xvfb picks its own free display number (-displayfd), so any number of these can run
# side by side.
set -eu
keyring=no
if [ "${1:-}" = --keyring ]; then
  keyring=yes
  shift
fi
scratch=$(mktemp -d)
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp -noreset 3>"$scratch/display" \
  2>"$scratch/xvfb.log" &
xvfb=$!
# Services the session bus started (the desktop and document portals) may outlive it,
# holding the caller's output open and the document portal's mount in the scratch
# folder: end every process that still runs in this session's folders. WebKit's helper
# processes outlive a killed application for a moment and may still be writing their
# caches into the scratch folder; retry the removal before giving up on it.
cleanup() {
  for environ in /proc/[0-9]*/environ; do
    if grep -qzxF "XDG_RUNTIME_DIR=$scratch/runtime" "$environ" 2>/dev/null; then
      pid=${environ#/proc/}
      kill -9 "${pid%/environ}" 2>/dev/null || true
    fi
  done
  if grep -qF " $scratch/runtime/doc " /proc/mounts 2>/dev/null; then
    fusermount3 -uz "$scratch/runtime/doc" 2>/dev/null || umount -l "$scratch/runtime/doc" 2>/dev/null || true
  fi
  kill $xvfb 2>/dev/null || true
  wait $xvfb 2>/dev/null || true
  for _ in 1 2 3 4 5 6 7 8 9 10; do
    rm -rf "$scratch" 2>/dev/null && return 0
    sleep 0.2
  done
  echo "run_on_display: could not remove $scratch" >&2
}
trap cleanup EXIT
tries=0
while [ ! -s "$scratch/display" ]; do
  tries=$((tries + 1))
  if [ $tries -gt 400 ]; then
    echo "run_on_display: Xvfb did not start" >&2
    cat "$scratch/xvfb.log" >&2
    exit 1
  fi
  sleep 0.05
done
DISPLAY=":$(cat "$scratch/display")"
export DISPLAY
# The first synthetic key press (XTEST) switches the server's core keyboard to another
# device, and every client then receives a new keyboard map: a program with global
# shortcuts drops and re-takes its key grabs, and a key that arrives in between reaches
# nobody. Make that switch now, before any program of the session runs.
if command -v xdotool >/dev/null; then
  xdotool key Shift_L
fi
# The bus daemon, and every service it starts, runs in the private folders too: a portal
# started with the caller's HOME would mount its document store there, shared with every
# other session.
mkdir -p "$scratch/home" "$scratch/data" "$scratch/config" "$scratch/cache" "$scratch/runtime"
chmod 700 "$scratch/runtime"
export HOME="$scratch/home" XDG_DATA_HOME="$scratch/data" XDG_CONFIG_HOME="$scratch/config" \
  XDG_CACHE_HOME="$scratch/cache" XDG_RUNTIME_DIR="$scratch/runtime" NO_AT_BRIDGE=1
status=0
dbus-run-session -- sh -c '
  keyring=$1 keyring_script=$2
  shift 2
  if [ "$keyring" = yes ]; then
    sh "$keyring_script"
  fi
  "$@"
' sh "$keyring" "$(dirname "$0")/../platform_linux/start_unlocked_keyring.sh" "$@" || status=$?
exit $status
