#!/usr/bin/env python3
"""Times programs that print `first-frame-epoch-ns N` (and their peak memory) from outside them.

    from_outside.py RUNS NAME=COMMAND [NAME=COMMAND ...]

Each command runs RUNS times, the commands taking turns so that a machine growing slower or faster
weighs on all alike. The wall clock (CLOCK_REALTIME) is taken in the child just before exec, so the
start counts everything: loading and linking the program's libraries, static set-up, the
application, the first frame. Prints, for each, the medians of start-to-frame and frame-to-exit
and the largest peak resident memory the program reported at its frame.
"""
import os
import re
import shlex
import statistics
import sys
import tempfile
import time


def run(argv, err_path):
    read_end, write_end = os.pipe()
    pid = os.fork()
    if pid == 0:
        os.close(read_end)
        os.dup2(write_end, 1)
        os.dup2(os.open(err_path, os.O_WRONLY | os.O_CREAT | os.O_TRUNC), 2)
        start = time.clock_gettime_ns(time.CLOCK_REALTIME)
        os.write(1, b"start-ns %d\n" % start)
        try:
            os.execv(argv[0], argv)
        finally:
            os._exit(127)
    os.close(write_end)
    out = b""
    while chunk := os.read(read_end, 65536):
        out += chunk
    os.close(read_end)
    _, status = os.waitpid(pid, 0)
    exited = time.clock_gettime_ns(time.CLOCK_REALTIME)
    with open(err_path, errors="replace") as f:
        err = f.read()
    return out.decode(errors="replace"), err, status, exited


def main():
    runs = int(sys.argv[1])
    commands = [a.split("=", 1) for a in sys.argv[2:]]
    taken = {name: [] for name, _ in commands}
    peak = {name: 0 for name, _ in commands}
    err_path = tempfile.mktemp()
    for _ in range(runs):
        for name, command in commands:
            out, err, status, exited = run(shlex.split(command), err_path)
            start = re.search(r"start-ns (\d+)", out)
            frame = re.search(r"first-frame-epoch-ns (\d+)", out)
            if status != 0 or not frame:
                sys.exit(f"{name}: exit status {status}, no first-frame line in {out!r}\n{err[-2000:]}")
            frame_ns = int(frame.group(1))
            taken[name].append((frame_ns - int(start.group(1)), exited - frame_ns))
            kb = re.search(r"peak resident memory: (\d+)", err)
            peak[name] = max(peak[name], int(kb.group(1)) if kb else 0)
    os.unlink(err_path)
    for name, times in taken.items():
        to_frame = statistics.median(t for t, _ in times) / 1e6
        to_exit = statistics.median(e for _, e in times) / 1e6
        print(f"{name}: start to first frame {to_frame:.1f} ms, frame to exit {to_exit:.1f} ms, "
              f"peak memory at the frame {peak[name] / 1024:.0f} MB")


if __name__ == "__main__":
    main()
