#!/usr/bin/env bash
# The news benchmarks, offscreen, against one qinglan-service with twenty entries per column:
#  1. an offline run (3 headlines, 4 × 20 category articles, 10 recommended: 93 article requests)
#     until every answer is stored, side by side with curl fetching the same 93 addresses 8 at a
#     time; target: at most 1.5 × the curl batch;
#  2. the news home over a response cache holding 100 recommended news: creation to first frame.
# Runs each several times and prints the medians.
set -euo pipefail
runs=${RUNS:-5}
source "$(dirname "$0")/service.sh"
curl -s -X POST -H 'Content-Type: application/json' -d '{"pageSize":20}' "http://$main_host/control/news" >/dev/null

now_ms() { date +%s%3N; }

offline=() batch=()
for _ in $(seq "$runs"); do
  read -r ms count < <("$build/bench/qinglan_offline_run" --config "$work/client.json" --urls "$work/urls")
  offline+=("$ms")
  start=$(now_ms)
  xargs -P 8 -n 1 curl -s -o /dev/null <"$work/urls"
  batch+=("$(( $(now_ms) - start ))")
done
off=$(printf '%s\n' "${offline[@]}" | median)
cur=$(printf '%s\n' "${batch[@]}" | median)
echo "offline run of $count articles: qinglan ${off} ms, curl 8 at a time ${cur} ms, ratio $(awk -v a="$off" -v b="$cur" 'BEGIN{printf "%.2f", a/(b>0?b:1)}')"

frames=()
for _ in $(seq "$runs"); do
  read -r ms rows < <("$build/bench/qinglan_news_home_frame" --config "$work/client.json" 2>/dev/null)
  frames+=("$ms")
done
echo "news home with $rows stored rows: creation to first frame $(printf '%s\n' "${frames[@]}" | median) ms"
