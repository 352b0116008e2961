#!/usr/bin/env bash
# Laying a study plan of 10 courses × 200 lessons (build/bench/qinglan_plan_layout): the plan's
# owner lays it again whenever a screen asks, so it must stay well inside a frame.
# Target: under 5 ms. Prints the best and the median of the runs.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${QINGLAN_BUILD_DIR:-$root/build}
runs=${RUNS:-51}
times=$("$build/bench/qinglan_plan_layout" --runs "$runs" 2>/dev/null)
best=$(printf '%s\n' "$times" | sort -n | head -1)
median=$(printf '%s\n' "$times" | sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}')
echo "plan of 10 courses x 200 lessons: best $best ms, median $median ms (target < 5 ms, $runs runs)"
awk -v m="$median" 'BEGIN{exit !(m < 5)}' || { echo "over the target" >&2; exit 1; }
