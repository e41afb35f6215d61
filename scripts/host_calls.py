#!/usr/bin/env python3
"""Who calls whom in TORVEL, read from its object files: what each defines against what it uses
(nm), so that a call counts whatever header declared it. Holds what docs/architecture.md says:

  - no room calls into a room above it (rooms top to bottom: torvel, dataset, screen);
  - no two files of host/torvel/ call each other, directly or round a longer loop;
  - what the services share (--shared) calls no other file of host/torvel/ but its own kind,
    and nothing of host/torvel/ calls the files above the services (--top).

  scripts/host_calls.py [--nm NM] [--shared FILE,...] [--top FILE,...] [--show] OBJECT...

OBJECT arguments may also be one ;-separated list (CMake's $<TARGET_OBJECTS:torvel_objects>).
Exit 0 when every rule holds, 1 with each breach named (the symbols that make it), 2 on misuse.
"""
import argparse
import collections
import os
import subprocess
import sys

ROOMS = ["torvel", "dataset", "screen"]  # top to bottom


def room_and_name(path):
    """('torvel', 'core.cpp') for .../host/torvel/core.cpp.o; (None, name) outside the rooms."""
    parts = path.replace("\\", "/").split("/")
    name = parts[-1]
    for suffix in (".o", ".obj"):
        if name.endswith(suffix):
            name = name[: -len(suffix)]
    if len(parts) >= 3 and parts[-3] == "host" and parts[-2] in ROOMS:
        return parts[-2], name
    return None, name


def symbols(nm, path):
    """(strong global symbols defined, symbols used) of one object file."""
    out = subprocess.run([nm, "-P", path], capture_output=True, text=True, check=True).stdout
    defined, used = set(), set()
    for line in out.splitlines():
        fields = line.split()
        if len(fields) < 2:
            continue
        name, kind = fields[0], fields[1]
        if kind == "U":
            used.add(name)
        elif kind in "TDBRGS":  # weak and common ones (inline functions, templates) are no one's
            defined.add(name)
    return defined, used


def loops(edges, nodes):
    """Strongly connected sets of more than one node (Tarjan)."""
    index, low, on_stack, stack, found = {}, {}, set(), [], []

    def visit(v):
        index[v] = low[v] = len(index)
        stack.append(v)
        on_stack.add(v)
        for w in sorted(edges[v]):
            if w not in index:
                visit(w)
                low[v] = min(low[v], low[w])
            elif w in on_stack:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            component = []
            while True:
                w = stack.pop()
                on_stack.discard(w)
                component.append(w)
                if w == v:
                    break
            if len(component) > 1:
                found.append(sorted(component))

    sys.setrecursionlimit(10000)
    for v in sorted(nodes):
        if v not in index:
            visit(v)
    return found


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--nm", default="nm")
    parser.add_argument("--shared", default="", help="files of host/torvel/, comma-separated")
    parser.add_argument("--top", default="", help="files of host/torvel/, comma-separated")
    parser.add_argument("--show", action="store_true", help="print every file's calls")
    parser.add_argument("objects", nargs="+")
    args = parser.parse_args()
    objects = [o for arg in args.objects for o in arg.split(";") if o]
    args.shared = [n for n in args.shared.split(",") if n]
    args.top = [n for n in args.top.split(",") if n]

    files = {}  # "torvel/core.cpp" -> (room, defined, used)
    for path in objects:
        room, name = room_and_name(path)
        if room:
            files[room + "/" + name] = (room, *symbols(args.nm, path))
    for name in args.shared + args.top:
        if "torvel/" + name not in files:
            print(f"host_calls: torvel/{name} is not among the objects", file=sys.stderr)
            return 2
    if not any(room == "torvel" for room, _, _ in files.values()):
        print("host_calls: no object of host/torvel/ given", file=sys.stderr)
        return 2

    owner = {}
    for name, (_, defined, _) in files.items():
        for symbol in defined:
            owner[symbol] = name
    calls = collections.defaultdict(set)
    why = collections.defaultdict(set)
    for name, (_, _, used) in files.items():
        for symbol in used:
            callee = owner.get(symbol)
            if callee and callee != name:
                calls[name].add(callee)
                why[(name, callee)].add(symbol)

    def reason(a, b):
        names = sorted(why[(a, b)])
        return " ".join(names[:4]) + (" ..." if len(names) > 4 else "")

    if args.show:
        for name in sorted(files):
            print(f"{name} -> {', '.join(sorted(calls[name])) or '-'}")

    breaches = []
    rank = {room: i for i, room in enumerate(ROOMS)}
    for a in sorted(files):
        for b in sorted(calls[a]):
            if rank[files[b][0]] < rank[files[a][0]]:
                breaches.append(f"{a} calls up into {b}: {reason(a, b)}")
    torvel = {name for name, (room, _, _) in files.items() if room == "torvel"}
    for component in loops({n: calls[n] & torvel for n in torvel}, torvel):
        breaches.append("loop among " + ", ".join(component) + ":" + "".join(
            f"\n    {a} -> {b}: {reason(a, b)}"
            for a in component for b in component if b in calls[a]))
    shared = {"torvel/" + n for n in args.shared}
    top = {"torvel/" + n for n in args.top}
    for a in sorted(shared):
        for b in sorted(calls[a] & torvel - shared):
            breaches.append(f"{a}, shared by the services, calls {b}: {reason(a, b)}")
    for a in sorted(torvel - top):
        for b in sorted(calls[a] & top):
            breaches.append(f"{a} calls {b}, which stands above the services: {reason(a, b)}")

    for line in breaches:
        print(line)
    print(f"host_calls: {len(files)} files of the rooms, "
          f"{sum(len(c) for c in calls.values())} calls between files, {len(breaches)} breaches")
    return 1 if breaches else 0


if __name__ == "__main__":
    sys.exit(main())
