#!/usr/bin/env bash
# Opening a course's details with nothing stored, offscreen: `qinglan --open-course-details` from
# the opening to the first page drawn with the course picture in (the answer fetched, deciphered,
# decoded and laid out), a fresh data folder each run so that the response cache holds nothing;
# side by side with curl fetching the same addresses in parallel and drawing nothing.
# Target: at most 1.3 × curl. Runs each several times, taking turns, and prints the medians; also
# prints the transfers by curl's own clock, which leaves out the start of its processes.
set -euo pipefail
runs=${RUNS:-7}
course=${COURSE:-10001}
source "$(dirname "$0")/service.sh"

now_ms() { date +%s%3N; }
fresh=0
# The app on a data folder of its own, so that no answer of an earlier run is stored.
app_run() {
  fresh=$((fresh + 1))
  python3 - "$work" "$fresh" <<'PY'
import json, sys
w, n = sys.argv[1], sys.argv[2]
c = json.load(open(w + "/client.json")); c["dataDir"] = w + "/fresh" + n
json.dump(c, open(w + "/fresh.json", "w"))
PY
  "$build/src/gui/qinglan" --config "$work/fresh.json" --open-course-details "$course"
}
curl_run() {
  local start
  start=$(now_ms)
  xargs -P 8 -n 1 curl -sf --compressed -o /dev/null <"$work/urls"
  echo $(( $(now_ms) - start ))
}
# The same transfers by curl's own clock, without the start of its processes: what the wire and the
# service take on this machine, so what the app's time beyond it is the app's own work.
wire_run() {
  local args=()
  while read -r url; do args+=(-o /dev/null "$url"); done <"$work/urls"
  curl -sf --compressed --parallel --parallel-immediate -w '%{time_total}\n' "${args[@]}" |
    awk '$1 > m {m = $1} END {printf "%.1f\n", m * 1000}'
}

# One run to learn the addresses and to bring the libraries into the page cache.
app_run >/dev/null 2>"$work/first"
grep -o '^fetched: .*' "$work/first" | cut -d' ' -f2- >"$work/urls"
echo "addresses the details fetch when they open: $(wc -l <"$work/urls")"
sed 's/^/  /; s/?p=.*/?p=…/' "$work/urls"

programs=(app curl wire)
declare -A command=([app]=app_run [curl]=curl_run [wire]=wire_run)
take_turns
app_ms=$(med app) curl_ms=$(med curl)
echo "course details opened: qinglan ${app_ms} ms, curl in parallel ${curl_ms} ms, ratio $(awk -v a="$app_ms" -v b="$curl_ms" 'BEGIN{printf "%.2f", a/(b>0?b:1)}')"
echo "the same transfers by curl's own clock (no process start): $(med wire) ms"
