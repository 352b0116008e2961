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
grow_course_to_200_lessons
# Each recommended column gets news enough for a page of 200 between them.
python3 - "$work/service/service.sqlite" <<'PY'
import sqlite3, sys
con = sqlite3.connect(sys.argv[1])
for typeid, in con.execute("select distinct typeid from news").fetchall():
    con.executemany("insert into news(typeid, age, title, body) values (?,?,?,?)",
                    ((typeid, 3600 * (i + 1), "公务员考试备考指导第%d讲：行测与申论的复习安排" % (i + 1), "<p>正文</p>") for i in range(40)))
con.commit()
PY
# The client's data folder: the demo user logged in, with 1 000 download rows of two courses.
"$build/src/gui/qinglan" --config "$work/client.json" --exit-after-first-frame >/dev/null 2>&1
log_in_with_downloads "$work/client" 1000 two-courses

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
