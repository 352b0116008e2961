#!/usr/bin/env bash
# Cold start to the first painted frame, offscreen: the client (with qinglan-service running and
# a warm response cache) side by side with a minimal Qt window showing one label, and with a window
# that draws only the texts of the client's first screen in its fonts (how much of the frame is
# text alone). Runs each several times and prints the medians and the peak resident memory.
set -euo pipefail
runs=${RUNS:-7}
source "$(dirname "$0")/service.sh"

measure() {  # prints "median-ms peak-kb"
  local times=() peak=0
  for _ in $(seq "$runs"); do
    out=$("$@" 2>"$work/err")
    times+=("$out")
    kb=$(grep -o 'peak resident memory: [0-9]*' "$work/err" | grep -o '[0-9]*$' || echo 0)
    [ "$kb" -gt "$peak" ] && peak=$kb
  done
  echo "$(printf '%s\n' "${times[@]}" | median) $peak"
}

# One start to warm the response cache and the database copy.
"$build/src/gui/qinglan" --config "$work/client.json" --exit-after-first-frame >/dev/null 2>&1
read -r app_ms app_kb < <(measure "$build/src/gui/qinglan" --config "$work/client.json" --exit-after-first-frame)
read -r min_ms min_kb < <(measure "$build/bench/qinglan_minimal_window")
read -r text_ms _ < <(measure "$build/bench/qinglan_text_floor")
ratio() { awk -v a="$1" -v b="$2" 'BEGIN{printf "%.2f", a/(b>0?b:1)}'; }
echo "first frame: qinglan ${app_ms} ms, minimal window ${min_ms} ms, ratio $(ratio "$app_ms" "$min_ms")"
echo "the first screen's texts alone: ${text_ms} ms, ratio $(ratio "$text_ms" "$min_ms") to the minimal window"
echo "peak resident memory: qinglan $((app_kb / 1024)) MB, minimal window $((min_kb / 1024)) MB"
