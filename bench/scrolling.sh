#!/usr/bin/env bash
# Smooth flicks, offscreen: the news home over 200 news, the lesson list of a 200-lesson
# course and the download manager over 1 000 rows, each flicked four times down and once up through
# its scroller (bench/scrolling.cpp). Prints, per list, the frames painted, the median, 99th
# percentile and worst paint time of a frame, and the median interval between two frames of a
# glide. Target: 99th percentile at most 8 ms, no frame over 16 ms after the first. Runs each list
# several times and prints the medians of those figures.
set -euo pipefail
runs=${RUNS:-7}
source "$(dirname "$0")/service.sh"

curl -s -X POST -H 'Content-Type: application/json' -d '{"pageSize":200}' "http://$main_host/control/news" >/dev/null
# The demo account's course 10001 grows to 200 lessons in the service's own data.
python3 - "$work/service/service.sqlite" <<'PY'
import sqlite3, sys
con = sqlite3.connect(sys.argv[1])
uid = con.execute("select uid from teacher where id = 1").fetchone()[0]
have = con.execute("select count(*) from lesson where course_id = 10001").fetchone()[0]
con.executemany("insert into lesson(id, course_id, seq, title, teacher_id, minutes, uid, vid, layout) values (?,?,?,?,?,?,?,?,?)",
                ((2000000 + i, 10001, 100 + i, "加练第%d课" % i, 1, 40 + i % 30, uid, "%016X" % (0x1B00000000000000 + i), 1)
                 for i in range(200 - have)))
# And each recommended column gets news enough for a page of 200 between them.
for typeid, in con.execute("select distinct typeid from news").fetchall():
    con.executemany("insert into news(typeid, age, title, body) values (?,?,?,?)",
                    ((typeid, 3600 * (i + 1), "公务员考试备考指导第%d讲：行测与申论的复习安排" % (i + 1), "<p>正文</p>") for i in range(40)))
con.commit()
PY
# The client's data folder: the demo user logged in, with 1 000 download rows (one in three finished).
"$build/src/gui/qinglan" --config "$work/client.json" --exit-after-first-frame >/dev/null 2>&1
python3 - "$work/client" <<'PY'
import json, sqlite3, sys
d = sys.argv[1]
prefs = d + "/Documents/preferences.json"
p = json.load(open(prefs)); p.update({"userid": "kaoshi2026", "True_userid": "20261", "username": "qinglan123"})
json.dump(p, open(prefs, "w"))
con = sqlite3.connect(d + "/Documents/vidora_new_v14.sqlite")
con.executemany("insert into QLVideoDownload values (?,?,?,?,?,?,?,?)",
                (("20261", "V%015d" % i, "UID0000000000001", "第%d课 行测数量关系" % (i + 1),
                  "2" if i % 3 == 0 else "1", "12.50", "25.00", "10001" if i < 500 else "10002") for i in range(1000)))
con.commit()
PY

for list in news lessons downloads; do
  : >"$work/$list"
  for _ in $(seq "$runs"); do "$build/bench/qinglan_scrolling" --config "$work/client.json" "$list" >>"$work/$list" 2>"$work/err" || { cat "$work/err" >&2; exit 1; }; done
  python3 - "$list" "$work/$list" <<'PY'
import statistics, sys
rows = [list(map(float, l.split())) for l in open(sys.argv[2]) if l.strip()]
m = lambda i: statistics.median(r[i] for r in rows)
print(f"{sys.argv[1]}: {m(0):.0f} rows, {m(1):.0f} frames; paint median {m(2):.2f} ms, 99th percentile {m(3):.2f} ms, "
      f"worst {m(4):.2f} ms; frames {m(5):.1f} ms apart in a glide (medians of {len(rows)} runs)")
PY
done
