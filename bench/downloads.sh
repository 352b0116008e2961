#!/usr/bin/env bash
# Lesson downloads, offscreen, against qinglan-service:
#  1. the large lesson (150 MB) downloaded by `qinglan --download-lesson` (the app's queue and row,
#     progress written to the database, the download manager open and drawing it) side by side with
#     `qinglan-tool download` (the engine alone), taking turns; target: at most 1.1 × the tool. The
#     app's figure is the download from the manager opening to the finished file; the tool's is its
#     whole run. Also the main thread's processor time during the app's download (target: under 5 %
#     of it: the transfer runs on the I/O thread, the main thread only shows progress);
#  2. the peak resident memory of the app with three lessons downloading at once and the manager
#     open (target: under 120 MB).
set -euo pipefail
runs=${RUNS:-7}
source "$(dirname "$0")/service.sh"

uid=LARGEFILEUSER001 vid=LARGEFILEVIDEO01
now_ms() { date +%s%3N; }
# `app UID VID [UID VID]...`: the lessons downloaded at once.
app() {
  local args=()
  while [ $# -ge 2 ]; do args+=(--download-lesson "$1" "$2"); shift 2; done
  "$build/src/gui/qinglan" --config "$work/client.json" "${args[@]}" 2>"$work/app.err"
  cat "$work/app.err" >&2
  sed -n 's/^main thread cpu: .*(\([0-9.]*\) %.*/\1/p' "$work/app.err" >>"$work/busy"
}
app_large() { app "$uid" "$vid"; }
tool_large() {
  rm -rf "$work/tool"
  local start; start=$(now_ms)
  "$build/src/tool/qinglan-tool" download --config "$work/client.json" --uid "$uid" --vid "$vid" --dir "$work/tool" 2>/dev/null
  echo $(( $(now_ms) - start ))
}

programs=(app tool)
declare -A command=([app]=app_large [tool]=tool_large)
# One run each to bring the programs and the lesson file into the page cache.
app_large >/dev/null 2>&1; tool_large >/dev/null
: >"$work/busy"
take_turns
app_ms=$(med app) tool_ms=$(med tool)
echo "large lesson (150 MB): qinglan ${app_ms} ms, qinglan-tool ${tool_ms} ms, ratio $(awk -v a="$app_ms" -v b="$tool_ms" 'BEGIN{printf "%.2f", a/(b>0?b:1)}')"
echo "main thread busy during the download: median $(median <"$work/busy") % (runs: $(tr '\n' ' ' <"$work/busy"))"

# Three at once: the large lesson and two lessons of course 10001, with the manager open.
lessons=$("$build/src/tool/qinglan-tool" call --config "$work/client.json" lessonlist.php "userid=20261&classid=10001&" |
  grep -o '"fileurl":"[^"]*"' | head -2 | cut -d'"' -f4 |
  while read -r url; do "$build/src/tool/qinglan-tool" videoid "$url" | tr -s ' \t\n' ' '; done)
# shellcheck disable=SC2086
app "$uid" "$vid" $lessons >/dev/null 2>"$work/three.err"
echo "peak resident memory with $(( $(echo $lessons | wc -w) / 2 + 1 )) lessons downloading at once: $(( $(grep -o 'peak resident memory: [0-9]*' "$work/three.err" | grep -o '[0-9]*$') / 1024 )) MB"
