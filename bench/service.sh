# Sourced by the bench scripts: starts qinglan-service on free ports in a scratch folder, stops it
# on exit, and writes the client configuration $work/client.json (data in $work/client).
# Sets work, build, main_host and median().
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${QINGLAN_BUILD_DIR:-$root/build}
export QT_QPA_PLATFORM=offscreen

work=$(mktemp -d)
service_pid=
cleanup() { [ -n "$service_pid" ] && kill "$service_pid" 2>/dev/null; rm -rf "$work"; }
trap cleanup EXIT

coproc SERVICE { exec "$build/src/service/qinglan-service" --free-ports --write-config "$work/service.json" --data-dir "$work/service"; }
service_pid=$SERVICE_PID
read -r -t 30 line <&"${SERVICE[0]}"
[ "$line" = ready ] || { echo "qinglan-service did not start" >&2; exit 1; }
main_host=$(python3 - "$work" <<'PY'
import json, sys
w = sys.argv[1]
c = json.load(open(w + "/service.json")); c["dataDir"] = w + "/client"
json.dump(c, open(w + "/client.json", "w"))
print(c["hosts"]["main"])
PY
)

median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }

# Runs the programs named in the array `programs` (their commands in the associative array
# `command`) $runs times each, taking turns, so that a machine growing slower or faster during the
# runs weighs on all of them alike. Collects what each prints on stdout (milliseconds) in times[p],
# one run a line, and the largest "peak resident memory" it reports on stderr in peak[p] (KB).
take_turns() {
  declare -gA times peak
  for p in "${programs[@]}"; do times[$p]=""; peak[$p]=0; done
  for _ in $(seq "$runs"); do
    for p in "${programs[@]}"; do
      ms=$(${command[$p]} 2>"$work/err")
      times[$p]+="$ms"$'\n'
      kb=$(grep -o 'peak resident memory: [0-9]*' "$work/err" | grep -o '[0-9]*$' || echo 0)
      if [ "$kb" -gt "${peak[$p]}" ]; then peak[$p]=$kb; fi
    done
  done
}
# The median of a program's times.
med() { printf '%s' "${times[$1]}" | median; }
