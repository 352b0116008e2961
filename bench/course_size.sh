#!/usr/bin/env bash
# The size check of a whole-course download ("全部下载") of a 200-lesson course against the local
# service: the course's lessons listed page by page, then every lesson file sized with HEAD
# requests, at most four at once. Target: under 1 s. Runs it several times and prints the median.
set -euo pipefail
runs=${RUNS:-7}
source "$(dirname "$0")/service.sh"

# The demo account's course 10001 grows to 200 lessons in the service's own data.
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

times=()
for _ in $(seq "$runs"); do
  read -r ms lessons bytes < <("$build/bench/qinglan_course_size" --config "$work/client.json" --user 20261 --course 10001)
  times+=("$ms")
done
echo "size check of a $lessons-lesson course ($bytes bytes): $(printf '%s\n' "${times[@]}" | median) ms (median of $runs)"
