#!/usr/bin/env python3
"""Byte-for-byte check of a change: two native builds export the same benchmark data sets and
every one of the six files must be identical (cmp).

    python3 bench/compare_builds.py BUILD_BEFORE BUILD_AFTER [--sizes 100000,1000000]

The data sets come from the benchmark's cache (--work, generated when missing). Exits 1 when any
file differs or is missing.
"""

import argparse
import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import run_bench  # noqa: E402
import sqlite_peer  # noqa: E402


def export(build, data, meta, home):
    run_bench.fresh_home(home)
    subprocess.run(run_bench.host_command(os.path.abspath(build), data, meta, home, 1),
                   cwd=home, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return run_bench.export_folder(home, meta)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("before")
    parser.add_argument("after")
    parser.add_argument("--sizes", default="100000,1000000")
    parser.add_argument("--work", default=os.path.join(run_bench.ROOT, "build", "bench"))
    parser.add_argument("--seed", type=int, default=1)
    args = parser.parse_args()
    differ = 0
    for lines in (int(s) for s in args.sizes.split(",")):
        data, meta = run_bench.dataset(os.path.abspath(args.work), lines, args.seed)
        folders = [export(build, data, meta, os.path.join(os.path.abspath(args.work),
                                                          "compare-%d-%d" % (lines, i)))
                   for i, build in enumerate((args.before, args.after))]
        for name in sqlite_peer.FILES:
            a, b = (os.path.join(f, name) for f in folders)
            same = (os.path.exists(a) and os.path.exists(b)
                    and subprocess.run(["cmp", "-s", a, b]).returncode == 0)
            size = os.path.getsize(b) if os.path.exists(b) else -1
            print("%9d lines  %-13s %12d bytes  %s" % (meta["lines"], name, size,
                                                       "same" if same else "DIFFERENT"))
            differ += not same
    return 1 if differ else 0


if __name__ == "__main__":
    sys.exit(main())
