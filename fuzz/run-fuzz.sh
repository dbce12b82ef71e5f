#!/usr/bin/env bash
# Runs every fuzz target of a fuzz build folder on its corpus.
#   run-fuzz.sh BUILD_FUZZ SECONDS   fuzz each target for SECONDS
#   run-fuzz.sh BUILD_FUZZ once      run each target once over its corpus (no new inputs)
# The corpus of a target is BUILD_FUZZ/fuzz/corpus/<target>, seeded from the sample data of the
# build's game folder; the kept inputs of tests/fuzz/cases/<target> are read as well. An input that
# breaks a reader is written to BUILD_FUZZ/fuzz/artifacts/<target>/; the script then fails.
set -uo pipefail
build=${1:?build folder}
mode=${2:-60}
source_dir=$(cd "$(dirname "$0")/.." && pwd)
fuzz_dir="$build/fuzz"
data="$build/game/data"

if [ ! -f "$fuzz_dir/targets.txt" ]; then
  echo "run-fuzz: $fuzz_dir/targets.txt is missing; configure $build with -DSELVO_FUZZ=ON" >&2
  exit 1
fi
export SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null SDL_AUDIODRIVER=dummy
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0:allocator_may_return_null=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

seed() {  # target, files of the game folder's data...
  local target=$1
  shift
  local corpus="$fuzz_dir/corpus/$target"
  mkdir -p "$corpus"
  local f
  for f in "$@"; do
    [ -f "$data/$f" ] && cp -f "$data/$f" "$corpus/seed-$(echo "$f" | tr '/' '_')"
  done
}

seed short_lines sys/name0003.txt sys/sys_0000.txt sys/item0000.txt sys/magi0000.txt sys/mons0000.txt
seed six_lines sys/item0001.txt sys/magi0001.txt scn/talk0000.txt
seed name_lists grp/grp_0003.txt scn/scn000_1.txt scn/scn000_2.txt ogg/ogg_0000.txt
seed item_table sys/item0003.dat
seed magic_table sys/magi0001.dat
seed stat_table sys/stat0002.dat
seed loop_points ogg/bgm_0000.ogg.sli ogg/bgm_0002.ogg.sli ogg/snd_0000.ogg.sli
seed png grp/blank512.png grp/winskins.png grp/weapons0.png grp/sysatlas.png til/field_00.png
seed ogg ogg/snd_0000.ogg ogg/snd_0002.ogg ogg/snd_0003.ogg
seed map_file map/map900_m.dat map/map907_m.dat
seed object_pages map/map900_0.dat map/map900_3.dat map/map901_0.dat
seed formations map/formtn00.dat
mkdir -p "$fuzz_dir/corpus/dir_txt" && cp -f "$build/game/dir.txt" "$fuzz_dir/corpus/dir_txt/seed-dir.txt"
# The files the sample data has no example of are made here: a default "Game.ini", a save of a new
# game on the first map, and two short WAV files (PCM, and a non-PCM tag with extra format bytes).
python3 "$source_dir/fuzz/make-seeds.py" "$fuzz_dir/corpus"

status=0
summary=()
while read -r target; do
  [ -n "$target" ] || continue
  corpus="$fuzz_dir/corpus/$target"
  kept="$source_dir/tests/fuzz/cases/$target"
  artifacts="$fuzz_dir/artifacts/$target"
  log="$fuzz_dir/logs/$target.log"
  mkdir -p "$corpus" "$artifacts" "$(dirname "$log")"
  dirs=("$corpus")
  [ -d "$kept" ] && dirs+=("$kept")
  if [ "$mode" = once ]; then
    args=(-runs=0)
  else
    args=(-max_total_time="$mode" -timeout=20 -rss_limit_mb=4096)
  fi
  echo "== fuzz_$target"
  "$fuzz_dir/fuzz_$target" "${args[@]}" -print_final_stats=1 -artifact_prefix="$artifacts/" "${dirs[@]}" \
    >"$log" 2>&1
  rc=$?
  execs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' | tail -1)
  last=$(grep -E '^#[0-9]+' "$log" | tail -1)
  cov=$(echo "$last" | grep -o 'cov: [0-9]*' | grep -o '[0-9]*')
  ft=$(echo "$last" | grep -o 'ft: [0-9]*' | grep -o '[0-9]*')
  result=ok
  if [ $rc -ne 0 ]; then
    result="FAULT (see $log and $artifacts)"
    status=1
    grep -E 'ERROR|SUMMARY|runtime error|fuzz: ' "$log" | head -5
  fi
  summary+=("$(printf '%-12s execs %-9s cov %-6s ft %-6s %s' "$target" "${execs:-?}" "${cov:-?}" "${ft:-?}" "$result")")
done <"$fuzz_dir/targets.txt"

echo
printf '%s\n' "${summary[@]}"
exit $status
