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
      ms=$(${command[$p]} 2>"$work/err" | head -n1)  # the milliseconds; the first-frame clock follows
      times[$p]+="$ms"$'\n'
      kb=$(grep -o 'peak resident memory: [0-9]*' "$work/err" | grep -o '[0-9]*$' || echo 0)
      if [ "$kb" -gt "${peak[$p]}" ]; then peak[$p]=$kb; fi
    done
  done
}
# The median of a program's times.
med() { printf '%s' "${times[$1]}" | median; }

# The demo account's course 10001 grows to 200 lessons in the service's own data.
grow_course_to_200_lessons() {
  python3 - "$work/service/service.sqlite" <<'PY'
import sqlite3, sys
con = sqlite3.connect(sys.argv[1])
uid = con.execute("select uid from teacher where id = 1").fetchone()[0]
have = con.execute("select count(*) from lesson where course_id = 10001").fetchone()[0]
con.executemany("insert into lesson(id, course_id, seq, title, teacher_id, minutes, uid, vid, layout) values (?,?,?,?,?,?,?,?,?)",
                ((2000000 + i, 10001, 100 + i, "加练第%d课" % i, 1, 40 + i % 30, uid, "%016X" % (0x1B00000000000000 + i), 1)
                 for i in range(200 - have)))
con.commit()
PY
}

# A client data folder ($1, made by one start of the client) with the demo user logged in and $2
# download rows of this user (one in three finished; the first half of course 10001, the rest of
# course 10002 when $3 is "two-courses", else all of course 10001).
log_in_with_downloads() {
  python3 - "$1" "$2" "${3:-}" <<'PY'
import json, sqlite3, sys
d, n, two = sys.argv[1], int(sys.argv[2]), sys.argv[3] == "two-courses"
prefs = d + "/Documents/preferences.json"
p = json.load(open(prefs)); p.update({"userid": "kaoshi2026", "True_userid": "20261", "username": "qinglan123"})
json.dump(p, open(prefs, "w"))
con = sqlite3.connect(d + "/Documents/vidora_new_v14.sqlite")
con.executemany("insert into QLVideoDownload values (?,?,?,?,?,?,?,?)",
                (("20261", "V%015d" % i, "UID0000000000001", "第%d课 行测数量关系" % (i + 1),
                  "2" if i % 3 == 0 else "1", "12.50", "25.00", "10002" if two and i >= n // 2 else "10001") for i in range(n)))
con.commit()
PY
}
