#!/usr/bin/env python3
"""Compares two tours of the screens picture by picture, pixel by pixel.

    QINGLAN_FIXED_TIME=2026-12-13T09:41:00 ./run --tour before
    ... change the code ...
    QINGLAN_FIXED_TIME=2026-12-13T09:41:00 ./run --tour after
    scripts/compare-tour.py before after

The fixed time stops the clock of the client and of the service, so two tours of the same code
come out the same. Prints each picture that differs (with how many pixels and where), and the
pictures only one tour has; exits 1 when anything differs. Pictures are decoded with ffmpeg.
"""
import os
import subprocess
import sys


def pixels(path):
    """(width, height, RGBA bytes) of a picture."""
    probe = subprocess.run(["ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries",
                            "stream=width,height", "-of", "csv=p=0", path],
                           check=True, capture_output=True, text=True).stdout.strip()
    width, height = (int(v) for v in probe.split(",")[:2])
    raw = subprocess.run(["ffmpeg", "-v", "error", "-i", path, "-f", "rawvideo", "-pix_fmt", "rgba", "-"],
                         check=True, capture_output=True).stdout
    return width, height, raw


def difference(a, b):
    """None when the pictures are equal, else a line saying how they differ."""
    wa, ha, pa = pixels(a)
    wb, hb, pb = pixels(b)
    if (wa, ha) != (wb, hb):
        return f"size {wa}x{ha} -> {wb}x{hb}"
    if pa == pb:
        return None
    count, left, top, right, bottom = 0, wa, ha, -1, -1
    for i in range(0, len(pa), 4):
        if pa[i:i + 4] != pb[i:i + 4]:
            count += 1
            x, y = (i // 4) % wa, (i // 4) // wa
            left, top, right, bottom = min(left, x), min(top, y), max(right, x), max(bottom, y)
    return f"{count} pixels differ within ({left},{top})-({right},{bottom})"


def main(argv):
    if len(argv) != 3:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    before, after = argv[1], argv[2]
    names_a = {n for n in os.listdir(before) if n.endswith(".png")}
    names_b = {n for n in os.listdir(after) if n.endswith(".png")}
    differing = 0
    for name in sorted(names_a - names_b):
        print(f"{name}: only in {before}")
        differing += 1
    for name in sorted(names_b - names_a):
        print(f"{name}: only in {after}")
        differing += 1
    for name in sorted(names_a & names_b):
        diff = difference(os.path.join(before, name), os.path.join(after, name))
        if diff:
            print(f"{name}: {diff}")
            differing += 1
    print(f"compare-tour: {len(names_a & names_b)} pictures compared, {differing} differ")
    return 1 if differing else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
