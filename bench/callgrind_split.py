#!/usr/bin/env python3
"""Instructions per invoice line of the export's command handler, split by whose they are.

    python3 bench/callgrind_split.py [--lines 1000000] [--build build/native] [--work build/bench]
    python3 bench/callgrind_split.py --profile callgrind.out.N --lines-in-set N   # a profile made before

Runs zolt-host under callgrind on a cached benchmark data set, collecting only inside the handler
(--collect-atstart=no --toggle-collect='zolt::OnExportCommand()'), one handler call, and splits the
instructions (Ir) into four parts:
- the plug-in's own code: instructions of functions in ExportZOLT.so;
- the C library it calls: the run-time libraries (libc, libm, libstdc++, libgcc, the loader)
  called from the plug-in's functions, with all they run;
- the host's services: instructions of functions in TORVEL.so and zolt-host;
- the C library they call: the run-time libraries called from the host's functions.
Instruction counts do not move with the machine's load. Prints one JSON object; --json FILE
also writes it there.
"""

import argparse
import json
import os
import re
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
sys.path.insert(0, HERE)
import run_bench  # noqa: E402

HANDLER = "zolt::OnExportCommand()"
PLUGIN, HOST, RUNTIME, OTHER = "plug-in", "host", "runtime", "other"


def owner(obj):
    name = os.path.basename(obj)
    if name.startswith("ExportZOLT"):
        return PLUGIN
    if name.startswith("TORVEL") or name.startswith("zolt-host"):
        return HOST
    if re.match(r"(libc|libm|libstdc\+\+|libgcc_s|ld-linux|libdl|libpthread)[.-]", name):
        return RUNTIME
    return OTHER


def parse(path):
    """The self instructions of each function and the inclusive instructions of each call from
    one function to another, from a callgrind profile (names and positions compressed as
    callgrind writes them by default). A function is named by its object and its name together:
    a name such as __x86.get_pc_thunk.bx is in every position-independent object, and each copy
    belongs to the object it is in."""
    names = {"ob": {}, "fn": {}}
    self_ir, edges = {}, {}
    ob = fn = cfn = cob = None
    pending_call = False
    ir_index = 0

    def resolve(kind, value):
        m = re.match(r"\((\d+)\)(?:\s+(.*))?$", value)
        if not m:
            return value
        if m.group(2) is not None:
            names[kind][m.group(1)] = m.group(2)
            return m.group(2)
        return names[kind][m.group(1)]

    with open(path, errors="replace") as f:
        for raw in f:
            line = raw.rstrip("\n")
            if not line or line[0] == "#":
                continue
            head = line[0]
            if head.isdigit() or head in "+-*":
                parts = line.split()
                # The first number is the position, the events follow.
                cost = int(parts[1 + ir_index]) if len(parts) > 1 + ir_index else 0
                if pending_call:
                    # A call without cob= goes to a function of the caller's own object.
                    key = ((ob, fn), (cob if cob is not None else ob, cfn))
                    edges[key] = edges.get(key, 0) + cost
                    pending_call = False
                    cob = None
                else:
                    self_ir[(ob, fn)] = self_ir.get((ob, fn), 0) + cost
                continue
            key, _, value = line.partition("=")
            if key == "events" or line.startswith("events:"):
                events = line.split(":", 1)[1].split() if ":" in line else value.split()
                ir_index = events.index("Ir")
            elif key == "ob":
                ob = resolve("ob", value)
            elif key == "fn":
                fn = resolve("fn", value)
                cob = None
            elif key == "cob":
                cob = resolve("ob", value)
            elif key == "cfn":
                cfn = resolve("fn", value)
            elif key == "calls":
                pending_call = True
    return self_ir, edges


def split(path, lines):
    self_ir, edges = parse(path)

    def whose(fn):
        return owner(fn[0] or "")

    # Only calls made within the handler count: the calls that lead to it (the program's start,
    # main) carry its instructions in their inclusive cost too.
    callees = {}
    for (caller, callee), _ in edges.items():
        callees.setdefault(caller, set()).add(callee)
    inside, todo = set(), [f for f in self_ir
                           if f[1] == HANDLER or f[1].startswith("zolt::OnExportCommand")]
    while todo:
        f = todo.pop()
        if f in inside:
            continue
        inside.add(f)
        todo.extend(callees.get(f, ()))

    def runtime_called_by(side):
        return sum(cost for (caller, callee), cost in edges.items()
                   if caller in inside and whose(caller) == side and whose(callee) == RUNTIME)

    by_owner = {}
    for f, cost in self_ir.items():
        by_owner[whose(f)] = by_owner.get(whose(f), 0) + cost
    own = by_owner.get(PLUGIN, 0)
    host = by_owner.get(HOST, 0)
    own_runtime = runtime_called_by(PLUGIN)
    host_runtime = runtime_called_by(HOST)
    total = sum(self_ir.values())
    rest = total - own - own_runtime - host - host_runtime
    per = (lambda n: round(n / lines, 1))
    return {
        "profile": path, "lines": lines, "handler_ir": total,
        "per_line": {"handler": per(total), "plugin_own": per(own),
                     "plugin_runtime": per(own_runtime),
                     "plugin_with_runtime": per(own + own_runtime),
                     "host_services": per(host), "host_runtime": per(host_runtime),
                     "host_with_runtime": per(host + host_runtime), "rest": per(rest)},
        "ir": {"plugin_own": own, "plugin_runtime": own_runtime, "host_services": host,
               "host_runtime": host_runtime, "rest": rest},
    }


def profile(build, work, lines, seed):
    data, meta = run_bench.dataset(work, lines, seed)
    home = os.path.join(work, "callgrind-%d" % lines)
    run_bench.fresh_home(home)
    out = os.path.join(work, "callgrind-%d.out" % lines)
    command = ["valgrind", "--tool=callgrind", "--callgrind-out-file=" + out,
               "--collect-atstart=no", "--toggle-collect=" + HANDLER] + run_bench.host_command(
                   build, data, meta, home, 1)
    run_bench.log("callgrind: %d lines (the load runs under valgrind too, uncounted)"
                  % meta["lines"])
    subprocess.run(command, cwd=home, check=True, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL)
    return out, meta["lines"]


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--lines", type=int, default=1000000,
                        help="the benchmark data set of about this many invoice lines")
    parser.add_argument("--build", default=os.path.join(ROOT, "build", "native"))
    parser.add_argument("--work", default=os.path.join(ROOT, "build", "bench"))
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--profile", help="split this profile instead of making one")
    parser.add_argument("--lines-in-set", type=int,
                        help="with --profile: the invoice lines of the data set it ran on")
    parser.add_argument("--json", help="also write the result to this file")
    args = parser.parse_args(argv)
    if args.profile:
        if not args.lines_in_set:
            parser.error("--profile needs --lines-in-set")
        path, lines = args.profile, args.lines_in_set
    else:
        path, lines = profile(os.path.abspath(args.build), os.path.abspath(args.work),
                              args.lines, args.seed)
    result = split(path, lines)
    text = json.dumps(result, indent=1)
    print(text)
    if args.json:
        with open(args.json, "w") as f:
            f.write(text + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
