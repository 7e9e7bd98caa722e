#!/usr/bin/env bash
# Measures the whole desktop application: its idle memory with the three windows (PSS
# summed over the back end and every WebKit process it started) and the start-up time
# to the first drawn dashboard window. Each run starts the release build with the real
# pages on a private virtual display, in a private D-Bus session with gnome-keyring and
# a temporary HOME, so nothing of the user's is touched.
#
#   bash bench/app_memory_startup.sh [RUNS] [IDLE_SECONDS]
#
# Needs the release build with the pages embedded:
#   (cd ui && npm run build) && cmake --preset bench && cmake --build --preset bench
set -euo pipefail
cd "$(dirname "$0")/.."

runs=${1:-5}
idle=${2:-20}
app=$(pwd)/build/bench/bin/norva_sentrel
[[ -x $app ]] || { echo "build the bench preset first: $app is missing" >&2; exit 1; }

# One run inside the private session: prints "<ms to mapped> <ms to drawn> <PSS kB> <processes>".
one_run() {
  xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp -noreset" dbus-run-session -- bash -c '
    set -euo pipefail
    app=$1 idle=$2
    scratch=$(mktemp -d)
    trap "kill -9 \$pid 2>/dev/null || true; rm -rf \"$scratch\"" EXIT
    mkdir -p "$scratch/home" "$scratch/data" "$scratch/config" "$scratch/cache" "$scratch/runtime"
    chmod 700 "$scratch/runtime"
    export HOME="$scratch/home" XDG_DATA_HOME="$scratch/data" XDG_CONFIG_HOME="$scratch/config" \
      XDG_CACHE_HOME="$scratch/cache" XDG_RUNTIME_DIR="$scratch/runtime" NO_AT_BRIDGE=1
    printf %s bench | gnome-keyring-daemon --unlock --components=secrets --daemonize >/dev/null
    now_ms() { date +%s%3N; }

    start=$(now_ms)
    "$app" >"$scratch/app.log" 2>&1 &
    pid=$!
    window=""
    until [[ -n $window ]]; do
      window=$( (xwininfo -root -tree 2>/dev/null || true) |
               awk "/\"NORVA Cybersecurity Agent\": \\(\"norva-sentrel\"/ {print \$1; exit}")
      [[ -n $window ]] && ! (xwininfo -id "$window" 2>/dev/null || true) | grep -q "IsViewable" && window=""
      [[ -z $window ]] && sleep 0.01
    done
    mapped=$(( $(now_ms) - start ))
    # Drawn: the window shows more than one colour (the page has painted).
    while true; do
      spread=$(import -silent -window "$window" -colorspace gray \
               -format "%[fx:standard_deviation]" info: 2>/dev/null || echo 0)
      awk -v s="$spread" "BEGIN { exit !(s > 0.01) }" && break
      sleep 0.02
    done
    drawn=$(( $(now_ms) - start ))

    sleep "$idle"
    # The back end and every process below it (web, network and helper processes).
    pids=$pid
    frontier=$pid
    while [[ -n $frontier ]]; do
      children=$(for p in $frontier; do cat /proc/$p/task/*/children 2>/dev/null; done | xargs)
      pids="$pids $children"
      frontier=$children
    done
    pss=0
    count=0
    for p in $pids; do
      kb=$(awk "/^Pss:/ {print \$2}" /proc/$p/smaps_rollup 2>/dev/null || echo 0)
      pss=$(( pss + ${kb:-0} ))
      count=$(( count + 1 ))
      echo "  $(cat /proc/$p/comm 2>/dev/null): ${kb:-0} kB" >&2
    done
    echo "$mapped $drawn $pss $count"
  ' bash "$app" "$idle"
}

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

results=()
for ((i = 1; i <= runs; i++)); do
  line=$(one_run 2> >(grep -E "^  " >&2) | grep -E "^[0-9]+ [0-9]+ [0-9]+ [0-9]+$" | tail -n 1)
  echo "run $i: mapped ${line%% *} ms, $(echo "$line" | cut -d' ' -f2) ms drawn," \
       "PSS $(echo "$line" | cut -d' ' -f3) kB over $(echo "$line" | cut -d' ' -f4) processes" >&2
  results+=("$line")
done
printf '%s\n' "${results[@]}" | cut -d' ' -f1 | median | xargs printf 'median to mapped window: %s ms\n'
printf '%s\n' "${results[@]}" | cut -d' ' -f2 | median | xargs printf 'median to drawn window: %s ms\n'
printf '%s\n' "${results[@]}" | cut -d' ' -f3 | median | xargs printf 'median idle PSS: %s kB\n'
