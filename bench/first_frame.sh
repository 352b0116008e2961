#!/usr/bin/env bash
# Cold start to the first painted frame, offscreen: the client (with qinglan-service running and
# a warm response cache) side by side with a minimal Qt window showing one label, and with a window
# that draws only the texts of the client's first screen in its fonts (how much of the frame is
# text alone). Runs each several times and prints the medians and the peak resident memory.
set -euo pipefail
runs=${RUNS:-7}
source "$(dirname "$0")/service.sh"

programs=(app minimal text)
declare -A command=(
  [app]="$build/src/gui/qinglan --config $work/client.json --exit-after-first-frame"
  [minimal]="$build/bench/qinglan_minimal_window"
  [text]="$build/bench/qinglan_text_floor")
# One start to warm the response cache and the database copy.
${command[app]} >/dev/null 2>&1
take_turns
app_ms=$(med app) min_ms=$(med minimal) text_ms=$(med text)
ratio() { awk -v a="$1" -v b="$2" 'BEGIN{printf "%.2f", a/(b>0?b:1)}'; }
echo "first frame: qinglan ${app_ms} ms, minimal window ${min_ms} ms, ratio $(ratio "$app_ms" "$min_ms")"
echo "the first screen's texts alone: ${text_ms} ms, ratio $(ratio "$text_ms" "$min_ms") to the minimal window"
echo "peak resident memory: qinglan $((peak[app] / 1024)) MB, minimal window $((peak[minimal] / 1024)) MB"
