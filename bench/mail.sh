#!/usr/bin/env bash
# One feedback mail to the service's relay: `qinglan-tool feedback` (configuration read, message
# composed, STARTTLS, certificate checked, login, delivery) side by side with curl sending the
# same message file from the same mailbox with the same login over STARTTLS.
# Target: at most 1.2 × curl. Runs each several times, taking turns, and prints the best and the
# median of each.
set -euo pipefail
runs=${RUNS:-9}
source "$(dirname "$0")/service.sh"
tool="$build/src/tool/qinglan-tool"
text=${TEXT:-"老师您好：
课程视频在3G网络下无法播放，下载后可以正常观看。
希望增加夜间模式。谢谢！"}

# The relay, the login and the trusted authority of the client configuration.
read -r relay mailbox password recipient < <(python3 - "$work" <<'PY'
import json, sys
w = sys.argv[1]
m = json.load(open(w + "/client.json"))["mail"]
open(w + "/ca.pem", "w").write(m["caCert"])
print(m["relay"], m["mailbox"], m["password"], m["recipient"])
PY
)

# One delivery by the tool, to learn the message it sends (the relay keeps it byte for byte) and
# to bring the programs into the page cache.
"$tool" feedback --config "$work/client.json" --user kaoshi2026 "$text" >/dev/null
curl -s "http://$main_host/control/records?kind=mail" | python3 -c '
import json, sys
sys.stdout.write(json.load(sys.stdin)["records"][-1]["data"]["message"])' >"$work/message.eml"
echo "message: $(wc -c <"$work/message.eml") bytes, relay smtp://$relay"

now_ns() { date +%s%N; }
elapsed() { awk -v a="$1" -v b="$(now_ns)" 'BEGIN{printf "%.1f\n", (b-a)/1e6}'; }
tool_run() {
  local start
  start=$(now_ns)
  "$tool" feedback --config "$work/client.json" --user kaoshi2026 "$text" >/dev/null
  elapsed "$start"
}
curl_run() {
  local start
  start=$(now_ns)
  curl -sS --ssl-reqd --cacert "$work/ca.pem" --user "$mailbox:$password" --mail-from "$mailbox" \
    --mail-rcpt "$recipient" --upload-file "$work/message.eml" "smtp://$relay" >/dev/null
  elapsed "$start"
}

programs=(tool curl)
declare -A command=([tool]=tool_run [curl]=curl_run)
take_turns
best() { printf '%s' "${times[$1]}" | sort -n | head -1; }
for p in tool curl; do echo "$p: best $(best $p) ms, median $(med $p) ms"; done
echo "one feedback mail: qinglan-tool $(best tool) ms, curl $(best curl) ms (best of $runs), ratio $(awk -v a="$(best tool)" -v b="$(best curl)" 'BEGIN{printf "%.2f", a/(b>0?b:1)}')"
echo "medians: ratio $(awk -v a="$(med tool)" -v b="$(med curl)" 'BEGIN{printf "%.2f", a/(b>0?b:1)}')"
