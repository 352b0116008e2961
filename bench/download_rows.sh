#!/usr/bin/env bash
# A long download list, offscreen: the logged-in user's database holds ROWS download rows (100 000
# by default; two in three paused, one in three finished), against the same data folder with none.
#  1. cold start to the first painted frame (`qinglan --exit-after-first-frame`), with peak memory;
#     target: at most 1.3 × the empty list, memory under 120 MB;
#  2. the download manager opened over the list: creation to its first painted frame, the main
#     thread's processor time, the rows made for it; target: under 200 ms.
# Runs each several times, taking turns, and prints the medians.
set -euo pipefail
runs=${RUNS:-7}
rows=${ROWS:-100000}
source "$(dirname "$0")/service.sh"

# A data folder with a logged-in user and `n` download rows; its configuration is $work/rows<n>.json.
make_folder() {
  local n=$1
  python3 - "$work" "$n" <<'PY'
import json, sys
w, n = sys.argv[1], sys.argv[2]
c = json.load(open(w + "/client.json")); c["dataDir"] = w + "/rows" + n
json.dump(c, open(w + "/rows" + n + ".json", "w"))
PY
  # One start makes the folder, its preferences and its database.
  "$build/src/gui/qinglan" --config "$work/rows$n.json" --exit-after-first-frame >/dev/null 2>&1
  log_in_with_downloads "$work/rows$n" "$n"
}
make_folder 0
make_folder "$rows"

programs=(empty long)
declare -A command=(
  [empty]="$build/src/gui/qinglan --config $work/rows0.json --exit-after-first-frame"
  [long]="$build/src/gui/qinglan --config $work/rows$rows.json --exit-after-first-frame")
take_turns
ratio() { awk -v a="$1" -v b="$2" 'BEGIN{printf "%.2f", a/(b>0?b:1)}'; }
echo "first frame: $rows rows $(med long) ms, none $(med empty) ms, ratio $(ratio "$(med long)" "$(med empty)")"
echo "peak resident memory: $rows rows $((peak[long] / 1024)) MB, none $((peak[empty] / 1024)) MB"

opens=() cpus=()
for _ in $(seq "$runs"); do
  read -r ms cpu made count < <("$build/bench/qinglan_download_manager_open" --config "$work/rows$rows.json" 2>"$work/err")
  opens+=("$ms") cpus+=("$cpu")
done
echo "download manager opened over $count rows: $(printf '%s\n' "${opens[@]}" | median) ms," \
     "main thread $(printf '%s\n' "${cpus[@]}" | median) ms, rows made $made," \
     "peak memory $(( $(grep -o '[0-9]*' "$work/err" | tail -1) / 1024 )) MB"
