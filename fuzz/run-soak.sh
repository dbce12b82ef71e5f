#!/usr/bin/env bash
# The long soak of the game under the sanitizers of a fuzz build folder:
#   run-soak.sh BUILD_FUZZ FRAMES SEED...
# The fixture saves (selvo-mkdata --fixtures) go into a copy of the build's game folder, BUILD_FUZZ/soak-game;
# then one selvo-soak runs per seed, all at once, each writing BUILD_FUZZ/fuzz/logs/soak-<seed>.log (a line
# per start as it ends). The summary shows each seed's starts, frames, time and what it reached, and what
# no seed reached. The script fails when a seed broke a rule of the world, found the game stuck or drew a
# sanitizer report.
set -uo pipefail
build=${1:?build folder}
frames=${2:?frames per seed}
shift 2
[ $# -gt 0 ] || { echo "run-soak: no seed given" >&2; exit 1; }
game="$build/soak-game"
logs="$build/fuzz/logs"
rm -rf "$game" && cp -r "$build/game" "$game" && "$build/tools/selvo-mkdata" --fixtures "$game" || exit 1
mkdir -p "$logs"
export SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null SDL_AUDIODRIVER=dummy
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

echo "soak: $frames frames for each seed of $*, the seeds at once; logs in $logs"
began=$(date +%s)
pids=()
for seed in "$@"; do
  (
    start=$(date +%s)
    "$build/tools/selvo-soak" "$game" "$frames" "$seed" >"$logs/soak-$seed.log" 2>&1
    rc=$?
    echo "soak seed $seed: exit status $rc after $(($(date +%s) - start)) s" >>"$logs/soak-$seed.log"
    exit $rc
  ) &
  pids+=($!)
done
status=0
for pid in "${pids[@]}"; do
  wait "$pid" || status=1
done

missed=$(mktemp)
reported=0  # the seeds that got as far as their report
trap 'rm -f "$missed"' EXIT
for seed in "$@"; do
  log="$logs/soak-$seed.log"
  echo "== soak seed $seed ($log)"
  # The stack frames of a sanitizer report stay in the log.
  grep -v '^    #' "$log" | tail -40
  if grep -qE 'runtime error:|ERROR: [A-Za-z]*Sanitizer' "$log"; then
    echo "soak seed $seed: a sanitizer report (see $log)"
    status=1
  fi
  if grep -q '^soak seed [0-9]* missed:' "$log"; then
    reported=$((reported + 1))
    sed -n 's/^soak seed [0-9]* missed: *//p' "$log" | tr ' ' '\n' | sed '/^$/d' | sort -u >>"$missed"
  fi
done
never=$(sort "$missed" | uniq -c | awk -v n=$reported '$1 == n { print $2 }' | tr '\n' ' ')
echo "== soak: $# seeds of $frames frames in $(($(date +%s) - began)) s; reached by none of the $reported seeds that reported: ${never:-nothing}"
exit $status
