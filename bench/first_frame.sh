#!/usr/bin/env bash
# Cold start to the first painted frame, offscreen, timed from outside the process (from just
# before exec, so loading and linking the libraries count): the client (with qinglan-service
# running and a warm response cache) side by side with a minimal Qt window showing one label, and
# with a window that draws only the texts of the client's first screen in its fonts (how much of
# the frame is text alone). Each prints `first-frame-epoch-ns` at its frame and exits; prints the
# medians of start to frame and frame to exit, the ratios to the one-label window, and the peak
# resident memory at the frame.
set -euo pipefail
runs=${RUNS:-7}
source "$(dirname "$0")/service.sh"

# One start to warm the response cache and the database copy.
"$build/src/gui/qinglan" --config "$work/client.json" --exit-after-first-frame >/dev/null 2>&1
python3 "$root/bench/from_outside.py" "$runs" \
  "qinglan=$build/src/gui/qinglan --config $work/client.json --exit-after-first-frame" \
  "label=$build/bench/qinglan_minimal_window" \
  "texts=$build/bench/qinglan_text_floor" | tee "$work/medians"
python3 - "$work/medians" <<'PY'
import re, sys
rows = {m[0]: (float(m[1]), float(m[2])) for m in re.findall(r"(\w+): start to first frame ([\d.]+) ms, frame to exit ([\d.]+)", open(sys.argv[1]).read())}
label = rows["label"][0]
for name in ("qinglan", "texts"):
    print(f"{name}: {rows[name][0] / label:.2f} x the one-label window to the first frame")
PY
