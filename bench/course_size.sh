#!/usr/bin/env bash
# The size check of a whole-course download ("全部下载") of a 200-lesson course against the local
# service: the course's lessons listed page by page, then every lesson file sized with HEAD
# requests, at most four at once. Target: under 1 s. Runs it several times and prints the median.
set -euo pipefail
runs=${RUNS:-7}
source "$(dirname "$0")/service.sh"

grow_course_to_200_lessons

times=()
for _ in $(seq "$runs"); do
  read -r ms lessons bytes < <("$build/bench/qinglan_course_size" --config "$work/client.json" --user 20261 --course 10001)
  times+=("$ms")
done
echo "size check of a $lessons-lesson course ($bytes bytes): $(printf '%s\n' "${times[@]}" | median) ms (median of $runs)"
