#!/usr/bin/env bash
# The desktop application's start-up, idle CPU and memory, and memory over a use session,
# side by side with a bare WebKitGTK program (bench/app_desktop.py says what is
# measured). Everything runs on a private virtual display (1920 x 1080, software
# rendering) in a private D-Bus session with an unlocked gnome-keyring; every start of
# the application gets a fresh HOME.
#
#   bash bench/app_desktop.sh [--runs N] [--cpu-seconds S] [--session-minutes M] [--shots DIR]
#                             [--skip startup,idle] [--app PATH]
#
# Needs the bench build with the pages embedded:
#   (cd ui && npm run build) && cmake --preset bench && cmake --build --preset bench
set -euo pipefail
cd "$(dirname "$0")/.."
tools=$(pwd)/build/bench/bench
app=$(pwd)/build/bench/bin/norva_sentrel
args=()
while (($#)); do
  case $1 in
    --app) app=$(realpath "$2"); shift 2 ;;
    *) args+=("$1"); shift ;;
  esac
done
for program in "$app" "$tools/bare_webkit" "$tools/window_probe" "$tools/seed_page_flags"; do
  [[ -x $program ]] || { echo "build the bench preset first: $program is missing" >&2; exit 1; }
done
exec sh tests/shell_linux/run_on_display.sh --keyring \
  python3 "$(pwd)/bench/app_desktop.py" --app "$app" --tools "$tools" "${args[@]}"
