#!/usr/bin/env bash
# The lesson player's start, offscreen: `qinglan --play-file` on a lesson file fetched from
# qinglan-service, side by side with a bare QMediaPlayer playing the same file into a video sink,
# each exiting on its first decoded frame. Runs each several times, taking turns, and prints the
# medians and the peak resident memory; then the peak memory of a lesson played for a while.
set -euo pipefail
runs=${RUNS:-7}
source "$(dirname "$0")/service.sh"

video_host=$(python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["hosts"]["video"])' "$work/client.json")
lesson="$work/lesson.mp4"
curl -sf -o "$lesson" "http://$video_host/file/DLTESTUSER000001/DLTESTVIDEO00001.mp4"

programs=(app bare)
declare -A command=(
  [app]="$build/src/gui/qinglan --config $work/client.json --play-file $lesson"
  [bare]="$build/bench/qinglan_bare_player $lesson")
# One run each to bring the libraries and plugins into the page cache.
for p in "${programs[@]}"; do ${command[$p]} >/dev/null 2>&1; done
take_turns
app_ms=$(med app) bare_ms=$(med bare)
echo "first decoded frame: qinglan ${app_ms} ms, bare player ${bare_ms} ms, ratio $(awk -v a="$app_ms" -v b="$bare_ms" 'BEGIN{printf "%.2f", a/(b>0?b:1)}')"
echo "peak resident memory to the first frame: qinglan $((peak[app] / 1024)) MB, bare player $((peak[bare] / 1024)) MB"

# Peak memory while a lesson streams from the service for a while (the whole clip, 30 s).
$build/src/gui/qinglan --config "$work/client.json" --play-for "${PLAY_SECONDS:-30}" \
  --play-file "http://$video_host/file/LARGEFILEUSER001/LARGEFILEVIDEO01.mp4" >/dev/null 2>"$work/err" || true
echo "peak resident memory while playing the large lesson: $(( $(grep -o 'peak resident memory: [0-9]*' "$work/err" | grep -o '[0-9]*$' || echo 0) / 1024 )) MB"
