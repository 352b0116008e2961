#!/usr/bin/env bash
# Reading offline, offscreen: after an offline run (`qinglan-tool news offline`, twenty entries a
# column), 20 of the stored articles and the four category columns are opened as the app opens
# them, first with the service stopped (SIGSTOP: connections are taken but never answered), then
# with it killed (connections refused). Each is timed from its opening to its content being there.
# Target: every one shown, median at most 300 ms.
set -euo pipefail
source "$(dirname "$0")/service.sh"
curl -s -X POST -H 'Content-Type: application/json' -d '{"pageSize":20}' "http://$main_host/control/news" >/dev/null

"$build/src/tool/qinglan-tool" news offline --config "$work/client.json" | tail -1

report() {
  read -r articles article_ms columns column_ms < <("$build/bench/qinglan_offline_reading" --config "$work/client.json" 2>"$work/screens")
  echo "$1: articles shown $articles/20, median ${article_ms} ms; columns shown $columns/4, median ${column_ms} ms"
  sed 's/^/  /' "$work/screens" | sort -t: -k2 -n -r | head -3 | sed 's/^/  slowest:/'
}

kill -STOP "$service_pid"
report "service stopped (SIGSTOP)"
kill -CONT "$service_pid"
kill -KILL "$service_pid"
wait "$service_pid" 2>/dev/null || true
service_pid=
report "service killed"
