#!/usr/bin/env python3
"""The export benchmark: our export against the I/O floor and the sqlite3 peer, at three sizes.

    python3 bench/run_bench.py                      # 10k, 100k and 1M invoice lines
    python3 bench/run_bench.py --sizes 10000,100000 --build build/native --work build/bench

For each size it generates the data set (cached in --work), runs zolt-host on it in scripted
mode (the dialog gets the period, symbol, path and pickers typed in), and measures:
- the time inside the command handler alone (the loading of the data set is outside it), median
  of --runs calls in one process: from zolt-host --time-command when the host program has it,
  else from zolt-host's progress lines before and after each call, watched from outside;
- the resident memory the call took (high-water mark during the call less the size before it)
  against the bytes of the five collections the run built;
- lines per second, and the growth exponent from one size to the next;
- the I/O floor (io_floor: the same bytes, one write per file) and the sqlite3 peer (the same
  data loaded untimed, the six files exported by bench/peer_export.sql), as ratios;
- and it checks that the peer's files carry the same rows as ours.

Results go to --work/results.json, and with --write-doc into docs/performance.md (between the
results markers) with the plot docs/performance-time.svg. `--report results.json` instead takes
the results of an earlier run and reports them with the bisection results as they are now (after
a new `--bisect`), without running the sizes again.
"""

import argparse
import datetime
import json
import math
import os
import platform
import re
import shutil
import statistics
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
sys.path.insert(0, HERE)
import duckdb_peer  # noqa: E402
import sqlite_peer  # noqa: E402

SYMBOL = sqlite_peer.SYMBOL
# Row widths of the three collections of fixed-width rows (collect/rows.h); a product row also
# keeps a 192-byte side area of what it was built from beside it (collect/products.cpp), and each
# segment of 50 rows 63 bytes more so that its side areas begin on a cache line. The invoice
# lines and headers are kept as their finished lines (collect/collections.h): a 6-byte head, the
# line's text and its terminator, which is the file's line plus 5 bytes (its CR LF is not kept).
ROW_BYTES = {"Customers": 495, "Stock": 189, "Products": 171 + 192 + 63 / 50}
KEPT_LINE_EXTRA_BYTES = 6 + 1 - 2
CATALOGUE = {"customers": 5000, "products": 10000, "warehouses": 5, "lines_per_document": 10}
DOC_BEGIN = "<!-- results: written by bench/run_bench.py --write-doc -->"
DOC_END = "<!-- end of results -->"
TIMING = re.compile(r"command-time run=(\d+) wall_s=([\d.]+) cpu_s=([\d.]+) "
                    r"rss_before_kb=(-?\d+) peak_kb=(-?\d+) rss_after_kb=(-?\d+) "
                    r"peak_of_call=(\d)")


def log(text):
    print("bench: " + text, file=sys.stderr, flush=True)


def machine():
    info = {"nproc": os.cpu_count(), "kernel": platform.release(), "python": platform.python_version()}
    try:
        with open("/proc/cpuinfo") as f:
            for line in f:
                if line.startswith("model name"):
                    info["cpu"] = line.split(":", 1)[1].strip()
                    break
        with open("/proc/meminfo") as f:
            for line in f:
                if line.startswith("MemTotal"):
                    info["memory_gib"] = round(int(line.split()[1]) / 1024 / 1024, 1)
    except OSError:
        pass
    try:
        info["sqlite3"] = subprocess.run(["sqlite3", "--version"], capture_output=True,
                                         text=True).stdout.split()[0]
    except OSError:
        info["sqlite3"] = "not found"
    return info


def dataset(work, lines, seed):
    """The cached data set of about `lines` invoice lines (regenerated when the generator
    changed), and its meta data."""
    documents = max(1, lines // CATALOGUE["lines_per_document"])
    path = os.path.join(work, "data-%d-s%d.json" % (lines, seed))
    generator = os.path.join(HERE, "gen_dataset.py")
    if (not os.path.exists(path + ".meta.json")
            or os.path.getmtime(path + ".meta.json") < os.path.getmtime(generator)):
        log("generating %s" % path)
        start = time.perf_counter()
        subprocess.run([sys.executable, generator, "--documents", str(documents),
                        "--lines-per-document", str(CATALOGUE["lines_per_document"]),
                        "--customers", str(CATALOGUE["customers"]),
                        "--products", str(CATALOGUE["products"]),
                        "--warehouses", str(CATALOGUE["warehouses"]),
                        "--seed", str(seed), "--out", path], check=True)
        log("generated in %.1f s" % (time.perf_counter() - start))
    with open(path + ".meta.json") as f:
        meta = json.load(f)
    meta["symbol"] = SYMBOL
    return path, meta


def export_folder(home, meta):
    today = datetime.date.fromisoformat(meta["today"])
    return os.path.join(home, "out", "%s_%s" % (SYMBOL, today.strftime("%d-%m-%Y")))


def host_command(build, data, meta, home, runs, extra=()):
    return [os.path.join(build, "zolt-host"), "--data", data, "--home", home,
            "--today", meta["today"], "--now", meta["now"], "--from", meta["from"],
            "--to", meta["to"], "--symbol", SYMBOL, "--path", "out",
            "--warehouses", meta["warehouses"], "--groups", meta["groups"],
            "--runs", str(runs)] + list(extra)


def fresh_home(home):
    if os.path.exists(home):
        shutil.rmtree(home)
    os.makedirs(home)


def status_kib(pid, field):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith(field + ":"):
                return int(line.split()[1])
    return -1


def time_export(build, data, meta, home, runs):
    """Handler times and memory of `runs` calls in one zolt-host process.

    With --time-command (zolt-host prints each call's figures) they come from the process. A
    zolt-host without it is watched from outside instead: its progress lines on standard error
    mark the handler calls ("entry 30010" just before the first, "command 31020, run N" after
    each), so the time between two marks is one call; at the first mark the process's peak
    resident size is reset through /proc/PID/clear_refs and read again at the second."""
    help_text = subprocess.run([os.path.join(build, "zolt-host"), "--help"],
                               capture_output=True, text=True).stdout
    hooked = "--time-command" in help_text
    fresh_home(home)
    # Run in the home folder, as a host program runs in its own folder (an earlier plug-in
    # created the export folder relative to the current folder, not to --home).
    command = host_command(build, data, meta, home, runs, ["--time-command"] if hooked else [])
    proc = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, cwd=home)
    marks, stderr, watched = [], [], {}
    for raw in proc.stderr:
        now = time.perf_counter()
        line = raw.decode("utf-8", "replace")
        stderr.append(line)
        if hooked:
            continue
        if "entry 30010" in line or re.search(r"command 31020, run \d+:", line):
            marks.append(now)
            try:
                if len(marks) == 1:
                    watched["rss_before_kib"] = status_kib(proc.pid, "VmRSS")
                    with open("/proc/%d/clear_refs" % proc.pid, "w") as f:
                        f.write("5")
                    watched["peak_is_of_call"] = True
                elif len(marks) == 2:
                    watched["peak_kib"] = status_kib(proc.pid, "VmHWM")
                    watched["rss_after_kib"] = status_kib(proc.pid, "VmRSS")
            except OSError:
                watched["peak_is_of_call"] = False
    _, status, usage = os.wait4(proc.pid, 0)
    code = os.waitstatus_to_exitcode(status)
    text = "".join(stderr)
    if code != 0:
        raise RuntimeError("zolt-host exit %d:\n%s" % (code, text[-3000:]))
    if hooked:
        calls = [m.groups() for m in TIMING.finditer(text)]
        if len(calls) != runs:
            raise RuntimeError("expected %d command-time lines, got %d" % (runs, len(calls)))
        first = calls[0]
        return {"method": "zolt-host --time-command",
                "wall_s": [float(c[1]) for c in calls], "cpu_s": [float(c[2]) for c in calls],
                "rss_before_kib": int(first[3]), "peak_kib": int(first[4]),
                "rss_after_kib": int(first[5]), "peak_is_of_call": first[6] == "1",
                "process_max_rss_kib": usage.ru_maxrss}
    if len(marks) != runs + 1:
        raise RuntimeError("expected %d progress marks, got %d" % (runs + 1, len(marks)))
    result = {"method": "progress lines of zolt-host, watched from outside",
              "wall_s": [b - a for a, b in zip(marks, marks[1:])],
              "process_max_rss_kib": usage.ru_maxrss}
    if watched.get("peak_is_of_call") and "peak_kib" in watched:
        result.update(watched)
    return result


def count_lines(folder, name):
    with open(os.path.join(folder, name), "rb") as f:
        return f.read().count(b"\n") - 1


def folder_bytes(folder):
    return sum(os.path.getsize(os.path.join(folder, n)) for n in sqlite_peer.FILES)


def duckdb_threads(args):
    """The thread counts the DuckDB peer runs with: 1, the powers of two below the processor
    count, and the processor count."""
    if args.duckdb_threads:
        return sorted({int(t) for t in args.duckdb_threads.split(",")})
    n = os.cpu_count() or 1
    counts, t = {1, n}, 2
    while t < n:
        counts.add(t)
        t *= 2
    return sorted(counts)


def bench_size(args, lines):
    data, meta = dataset(args.work, lines, args.seed)
    calls = args.runs if args.runs else (3 if lines <= 200000 else 2)
    home = os.path.join(args.work, "home-%d" % lines)
    floor_dir = os.path.join(args.work, "floor-%d" % lines)
    os.makedirs(floor_dir, exist_ok=True)

    db = os.path.join(args.work, "peer-%d-s%d.db" % (lines, args.seed))
    if not os.path.exists(db) or os.path.getmtime(db) < os.path.getmtime(data):
        log("loading the sqlite3 peer's database (not timed)")
        sqlite_peer.load(data, db)
    duck_db = os.path.join(args.work, "duckdb-%d-s%d.duckdb" % (lines, args.seed))
    threads = duckdb_threads(args) if args.duckdb else []
    if threads and (not os.path.exists(duck_db)
                    or os.path.getmtime(duck_db) < os.path.getmtime(data)):
        log("loading the DuckDB peer's database (not timed)")
        duckdb_peer.load(data, duck_db, args.duckdb_modules)
    peer_dir = os.path.join(args.work, "peer-%d" % lines)
    duck_dir = os.path.join(args.work, "duckdb-%d" % lines)

    # Rounds side by side: each runs our export (one zolt-host process), the I/O floor and each
    # peer once, so that all of them see the same state of the machine; medians of the rounds.
    timings, floor_samples, floor_out, peer_times = [], [], "", []
    duck_times = {t: [] for t in threads}
    for r in range(args.rounds):
        log("%d lines: round %d of %d: zolt-host (%d calls), I/O floor, sqlite3%s"
            % (meta["lines"], r + 1, args.rounds, calls,
               ", DuckDB at %s threads" % ",".join(map(str, threads)) if threads else ""))
        timings.append(time_export(args.build, data, meta, home, calls))
        ours = export_folder(home, meta)
        floor_out = subprocess.run([os.path.join(args.build, "bench", "io_floor"), ours,
                                    floor_dir, str(args.floor_repeats)], capture_output=True,
                                   text=True, check=True).stdout
        floor_samples += [float(x) for x in
                          re.search(r"samples_s=([\d.,]+)", floor_out).group(1).split(",")]
        peer_times.append(sqlite_peer.export(db, meta, peer_dir))
        for t in threads:
            duck_times[t].append(duckdb_peer.export(duck_db, meta, duck_dir, t,
                                                    args.duckdb_modules))
    ours = export_folder(home, meta)
    problems = sqlite_peer.compare(ours, peer_dir)
    for p in problems:
        log("sqlite3 peer differs: " + p)
    duck_problems = sqlite_peer.compare(ours, duck_dir) if threads else []
    for p in duck_problems:
        log("DuckDB peer differs: " + p)

    timing = dict(timings[0])
    timing["wall_s"] = [w for t in timings for w in t["wall_s"]]
    if "cpu_s" in timing:
        timing["cpu_s"] = [c for t in timings for c in t["cpu_s"]]
    rows = {name: count_lines(ours, name) for name in sqlite_peer.FILES}
    # The five collections as the run built them: one kept line per exported document and per
    # invoice line written (the file's bytes and each line's head), and the distinct customer,
    # stock and product rows. The blocks' unused room (under one block a collection) is not counted.
    kept = lambda name: (os.path.getsize(os.path.join(ours, name))
                         + rows[name] * KEPT_LINE_EXTRA_BYTES)
    collection_bytes = (kept("FAKT_NAG.TXT") + kept("FAKT_POZ.TXT")
                        + rows["ODBIORCY.TXT"] * ROW_BYTES["Customers"]
                        + rows["STANY.TXT"] * ROW_BYTES["Stock"]
                        + rows["PRODUKTY.TXT"] * ROW_BYTES["Products"])
    ours_s = statistics.median(timing["wall_s"])
    floor = statistics.median(floor_samples)
    export_bytes = folder_bytes(ours)
    bandwidth = float(re.search(r"memcpy_gb_s=([\d.]+)", floor_out).group(1))
    result = {
        "lines": meta["lines"], "documents": meta["documents"], "rows": rows,
        "export_bytes": export_bytes, "collection_bytes": collection_bytes,
        "timing": timing, "ours_s": ours_s, "lines_per_s": meta["lines"] / ours_s,
        "rounds": args.rounds, "calls_per_round": calls,
        "io_floor_s": floor, "io_floor_samples_s": floor_samples,
        "io_floor_ratio": ours_s / floor,
        "memcpy_gb_s": bandwidth, "export_bytes_memcpy_s": export_bytes / (bandwidth * 1e9),
        "peer_s": statistics.median(peer_times), "peer_runs_s": peer_times,
        "peer_ratio": statistics.median(peer_times) / ours_s,
        "peer_same_rows": not problems, "peer_problems": problems[:20],
    }
    if threads:
        medians = {t: statistics.median(v) for t, v in duck_times.items()}
        fastest = min(medians, key=medians.get)
        result.update({
            "duckdb_runs_s": {str(t): v for t, v in duck_times.items()},
            "duckdb_1_s": medians[min(threads)], "duckdb_1_threads": min(threads),
            "duckdb_best_s": medians[fastest], "duckdb_best_threads": fastest,
            "duckdb_1_ratio": medians[min(threads)] / ours_s,
            "duckdb_best_ratio": medians[fastest] / ours_s,
            "duckdb_same_rows": not duck_problems, "duckdb_problems": duck_problems[:20]})
    if "peak_kib" in timing and "rss_before_kib" in timing:
        # The first call of the first process: the one that builds its rows in new memory.
        run_kib = timing["peak_kib"] - timing["rss_before_kib"]
        result["run_peak_bytes"] = run_kib * 1024
        result["run_peak_over_collections"] = run_kib * 1024 / collection_bytes
        result["run_peak_per_line"] = run_kib * 1024 / meta["lines"]
    text = ("%d lines: %.3f s (%.0f lines/s), floor %.4f s (x%.1f), sqlite3 %.3f s (x%.2f)"
            % (meta["lines"], ours_s, result["lines_per_s"], floor, result["io_floor_ratio"],
               result["peer_s"], result["peer_ratio"]))
    if threads:
        text += (", DuckDB %.3f s at %d thread (x%.2f), %.3f s at %d (x%.2f)"
                 % (result["duckdb_1_s"], result["duckdb_1_threads"], result["duckdb_1_ratio"],
                    result["duckdb_best_s"], result["duckdb_best_threads"],
                    result["duckdb_best_ratio"]))
    log(text + ", same rows: %s" % (not problems and not duck_problems))
    return result


def exponents(results):
    out = []
    for a, b in zip(results, results[1:]):
        out.append({"from": a["lines"], "to": b["lines"],
                    "ours": math.log(b["ours_s"] / a["ours_s"]) / math.log(b["lines"] / a["lines"]),
                    "peer": math.log(b["peer_s"] / a["peer_s"]) / math.log(b["lines"] / a["lines"])})
    return out


# ---- Scale runs: one export of a large data set, natively or under wine -------------------------

INCOMPLETE = "niekompletny"


def scale_run(args, lines, wine):
    """One export of `lines` invoice lines with the native build or, under wine, the Windows
    build: the time of the whole zolt-host process (loading included), its peak resident size,
    whether the user was told that the export is incomplete, and whether each file holds the
    rows the summary counts."""
    data, meta = dataset(args.work, lines, args.seed)
    home = os.path.join(args.work, "scale-%s-%d" % ("wine" if wine else "native", lines))
    fresh_home(home)
    if wine:
        def win(path):
            return "Z:" + os.path.abspath(path).replace("/", "\\")
        build = os.path.abspath(args.wine_build)
        command = ["wine", os.path.join(build, "zolt-host.exe")] + host_command(
            build, win(data), meta, win(home), 1)[1:]
    else:
        command = host_command(args.build, data, meta, home, 1, ["--time-command"])
    log("scale run: %d lines, %s" % (meta["lines"], "wine" if wine else "native"))
    env = dict(os.environ, WINEDEBUG="-all")
    if wine:
        # As on the host's machines: Polish, code page 1250.
        env.update(LANG="pl_PL.UTF-8", LC_ALL="pl_PL.UTF-8")
    start = time.perf_counter()
    proc = subprocess.run(command, cwd=home, capture_output=True, env=env)
    seconds = time.perf_counter() - start
    out = (proc.stdout + proc.stderr).decode("utf-8", "replace")
    told = INCOMPLETE in out
    for root, _, names in os.walk(home):
        for name in names:
            if name.lower().endswith(".log") or "log" in name.lower():
                with open(os.path.join(root, name), "rb") as f:
                    text = f.read()
                told = told or INCOMPLETE.encode() in text or b"niekompletny" in text
    folder = export_folder(home, meta)
    rows = {}
    for name in sqlite_peer.FILES:
        path = os.path.join(folder, name)
        rows[name] = count_lines(folder, name) if os.path.exists(path) else None
    summary = {}
    for m in re.finditer(r"([A-Z_]+\.TXT)\s+(\d+) pozycj", out):
        summary[m.group(1)] = int(m.group(2))
    timing = [m.groups() for m in TIMING.finditer(out)]
    result = {"lines": meta["lines"], "documents": meta["documents"],
              "kind": "wine (Windows build)" if wine else "native", "exit": proc.returncode,
              "process_s": seconds, "incomplete_notice": told, "rows": rows,
              "summary": summary, "files_match_summary": bool(summary) and all(
                  rows.get(k) == v for k, v in summary.items()),
              "command_s": float(timing[0][1]) if timing else None,
              "command_peak_kib": int(timing[0][4]) - int(timing[0][3]) if timing else None}
    log("scale run: %d lines %s: exit %d, %.1f s, incomplete notice: %s, files match the "
        "summary: %s" % (meta["lines"], result["kind"], proc.returncode, seconds, told,
                         result["files_match_summary"]))
    if proc.returncode != 0:
        log(out[-2000:])
    return result


# ---- The instruction counts, the limits and the targets ----------------------------------------

def file_digest(paths):
    import hashlib
    h = hashlib.sha256()
    for path in paths:
        with open(path, "rb") as f:
            h.update(f.read())
    return h.hexdigest()


def callgrind_figures(args, lines):
    """callgrind_split.py's figures for the handler at `lines`; kept in --work with a digest of
    the binaries and the data set, and made again only when one of them changed (instruction
    counts do not move with the machine's load)."""
    import callgrind_split
    data, meta = dataset(args.work, lines, args.seed)
    binaries = [os.path.join(args.build, n) for n in ("zolt-host", "TORVEL.so", "ExportZOLT.so")]
    digest = file_digest([b for b in binaries if os.path.exists(b)] + [data + ".meta.json"])
    cache = os.path.join(args.work, "callgrind-%d.json" % lines)
    # A run that is making the profile of the same binaries says so in this file: a second run
    # waits for its figures instead of making them again.
    running = cache + ".running"
    while os.path.exists(running):
        with open(running) as f:
            if f.read().strip() != digest:
                break
        log("callgrind: another run is profiling the same binaries; waiting for it")
        time.sleep(20)
    if os.path.exists(cache):
        with open(cache) as f:
            kept = json.load(f)
        if kept.get("digest") == digest:
            log("callgrind: the figures of the same binaries and data set, kept in %s" % cache)
            kept["cached"] = True
            return kept
    with open(running, "w") as f:
        f.write(digest)
    try:
        path, counted = callgrind_split.profile(args.build, args.work, lines, args.seed)
        result = callgrind_split.split(path, counted)
    finally:
        os.remove(running)
    result["digest"] = digest
    with open(cache, "w") as f:
        json.dump(result, f, indent=1)
    result["cached"] = False
    return result


def read_limits(args):
    path = args.limits or os.path.join(args.work, "limits.json")
    if not os.path.exists(path):
        return {}
    with open(path) as f:
        return json.load(f)


def bisect_limit(args):
    """The largest export (in --step lines) that completes, between --low and --high, natively
    or under wine; each probe is one scale run. Written into --work/limits.json beside the other
    kind's result."""
    wine = args.bisect == "wine"
    step = args.step
    probes = []

    def completes(lines):
        r = scale_run(args, lines, wine)
        ok = r["exit"] == 0 and not r["incomplete_notice"] and r["files_match_summary"]
        probes.append({"lines": r["lines"], "asked": lines, "completed": ok, "exit": r["exit"],
                       "process_s": r["process_s"], "incomplete_notice": r["incomplete_notice"],
                       "command_s": r["command_s"], "command_peak_kib": r["command_peak_kib"]})
        return ok

    low, high = args.low, args.high
    # --low is probed too, so that every bound reported was measured here.
    if not completes(low):
        low, high = None, low
    elif completes(high):
        low, high = high, None
    while low is not None and high is not None and high - low > step:
        mid = low + (high - low) // 2 // step * step
        if mid <= low:
            mid = low + step
        if completes(mid):
            low = mid
        else:
            high = mid
    path = os.path.join(args.work, "limits.json")
    limits = {}
    if os.path.exists(path):
        with open(path) as f:
            limits = json.load(f)
    limits[args.bisect] = {"date": datetime.date.today().isoformat(), "largest_complete": low,
                           "smallest_failed": high, "step": step, "probes": probes}
    with open(path, "w") as f:
        json.dump(limits, f, indent=1)
    log("bisection %s: largest complete %d, smallest failed %s; in %s"
        % (args.bisect, low, high, path))
    return 0


def size_near(results, lines):
    return min(results, key=lambda r: abs(math.log(r["lines"] / lines)))


def targets(report):
    """The figures of the benchmark's targets at the size nearest 1M invoice lines."""
    results = report["results"]
    at = size_near(results, 1000000)
    rows = []
    cg = report.get("callgrind")
    if cg:
        rows.append(("plug-in's own instructions per line (its code and the C library it calls)",
                     "{:,.0f} ({:,.0f} + {:,.0f}) at {:,} lines".format(
                         cg["per_line"]["plugin_with_runtime"], cg["per_line"]["plugin_own"],
                         cg["per_line"]["plugin_runtime"], cg["lines"]), "at most 800",
                     cg["per_line"]["plugin_with_runtime"] <= 800))
        rows.append(("whole handler instructions per line",
                     "{:,.0f} (host's services {:,.0f} + the C library they call {:,.0f})".format(
                         cg["per_line"]["handler"], cg["per_line"]["host_services"],
                         cg["per_line"]["host_runtime"]), "at most 2,000",
                     cg["per_line"]["handler"] <= 2000))
    if "duckdb_best_ratio" in at:
        rows.append(("faster than DuckDB at its fastest thread count, side by side",
                     "{:.2f}x ({:.3f} s at {} thread(s); at {} thread {:.3f} s, {:.2f}x)".format(
                         at["duckdb_best_ratio"], at["duckdb_best_s"], at["duckdb_best_threads"],
                         at["duckdb_1_threads"], at["duckdb_1_s"], at["duckdb_1_ratio"]),
                     "at least 3x", at["duckdb_best_ratio"] >= 3))
    rows.append(("faster than the sqlite3 peer, side by side",
                 "{:.2f}x ({:.3f} s against {:.3f} s)".format(at["peer_ratio"], at["peer_s"],
                                                             at["ours_s"]),
                 "at least 15x", at["peer_ratio"] >= 15))
    if "run_peak_per_line" in at:
        rows.append(("plug-in's peak memory per line", "{:.0f} B".format(at["run_peak_per_line"]),
                     "at most 100 B", at["run_peak_per_line"] <= 100))
    limits = report.get("limits") or {}
    native, wine = limits.get("native"), limits.get("wine")
    if native or wine:
        def shown(x):
            if not x:
                return "not measured"
            if x["largest_complete"] is None:
                return "none tried completes (fails at {:,})".format(x["smallest_failed"])
            return "{:,}{}".format(x["largest_complete"],
                                   " (the largest tried)" if x["smallest_failed"] is None else
                                   " (fails at {:,})".format(x["smallest_failed"]))
        rows.append(("largest complete export, native / wine",
                     "%s / %s (bisection of %s)" % (shown(native), shown(wine),
                                                    (native or wine)["date"]),
                     "at least 8M / 4M",
                     bool(native and wine and (native["largest_complete"] or 0) >= 8000000
                          and (wine["largest_complete"] or 0) >= 4000000)))
    if report["exponents"]:
        e = report["exponents"][-1]
        rows.append(("growth exponent {:,} to {:,} lines".format(e["from"], e["to"]),
                     "{:.2f}".format(e["ours"]), "at most 1.05", e["ours"] <= 1.05))
    rows.append(("I/O floor beside memory bandwidth (not a target)",
                 "floor {:.4f} s median (export/floor {:.1f}); memcpy {:.2f} GB/s, so the "
                 "{:.1f} MB of the files take {:.4f} s to copy once".format(
                     at["io_floor_s"], at["io_floor_ratio"], at["memcpy_gb_s"],
                     at["export_bytes"] / 1e6, at["export_bytes_memcpy_s"]), "", None))
    return [{"figure": f, "measured": m, "target": t, "met": ok} for f, m, t, ok in rows]


def print_targets(report):
    load = report.get("load_average")
    print("Targets at {:,} invoice lines (load average {}):".format(
        size_near(report["results"], 1000000)["lines"],
        " ".join("%.2f" % x for x in load) if load else "?"))
    for t in report["targets"]:
        met = "" if t["met"] is None else ("  met" if t["met"] else "  NOT MET")
        print("  %-78s %s%s%s" % (t["figure"], t["measured"],
                                  ("  [target: %s]" % t["target"]) if t["target"] else "", met))
    sys.stdout.flush()


# ---- The document ----------------------------------------------------------------------------

def svg_plot(results):
    """Time against size, both axes logarithmic, as a small hand-written SVG."""
    width, height, left, right, top, bottom = 640, 400, 70, 160, 20, 50
    series = [("our export", "ours_s", "#c0392b"), ("sqlite3 peer", "peer_s", "#2471a3"),
              ("I/O floor", "io_floor_s", "#7f8c8d")]
    if all("duckdb_best_s" in r for r in results):
        series.append(("DuckDB, fastest", "duckdb_best_s", "#b7950b"))
    xs = [r["lines"] for r in results]
    ys = [r[key] for r in results for _, key, _ in series]
    x0, x1 = math.floor(math.log10(min(xs))), math.ceil(math.log10(max(xs)))
    y0, y1 = math.floor(math.log10(min(ys))), math.ceil(math.log10(max(ys)))
    if x0 == x1:
        x1 += 1
    if y0 == y1:
        y1 += 1

    def px(x):
        return left + (math.log10(x) - x0) / (x1 - x0) * (width - left - right)

    def py(y):
        return height - bottom - (math.log10(y) - y0) / (y1 - y0) * (height - top - bottom)

    out = ['<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" '
           'font-family="sans-serif" font-size="12">' % (width, height),
           '<rect width="100%" height="100%" fill="white"/>']
    for e in range(x0, x1 + 1):
        x = px(10 ** e)
        out.append('<line x1="%.1f" y1="%d" x2="%.1f" y2="%d" stroke="#ddd"/>'
                   % (x, top, x, height - bottom))
        out.append('<text x="%.1f" y="%d" text-anchor="middle">%s</text>'
                   % (x, height - bottom + 16, "{:,}".format(10 ** e)))
    for e in range(y0, y1 + 1):
        y = py(10 ** e)
        out.append('<line x1="%d" y1="%.1f" x2="%d" y2="%.1f" stroke="#ddd"/>'
                   % (left, y, width - right, y))
        out.append('<text x="%d" y="%.1f" text-anchor="end">%g s</text>'
                   % (left - 6, y + 4, 10.0 ** e))
    out.append('<text x="%d" y="%d" text-anchor="middle">invoice lines in the data set</text>'
               % ((left + width - right) // 2, height - 12))
    for i, (label, key, colour) in enumerate(series):
        points = " ".join("%.1f,%.1f" % (px(r["lines"]), py(r[key])) for r in results)
        out.append('<polyline points="%s" fill="none" stroke="%s" stroke-width="2"/>'
                   % (points, colour))
        for r in results:
            out.append('<circle cx="%.1f" cy="%.1f" r="3" fill="%s"/>'
                       % (px(r["lines"]), py(r[key]), colour))
        ly = top + 20 + i * 20
        out.append('<line x1="%d" y1="%d" x2="%d" y2="%d" stroke="%s" stroke-width="2"/>'
                   % (width - right + 15, ly, width - right + 40, ly, colour))
        out.append('<text x="%d" y="%d">%s</text>' % (width - right + 46, ly + 4, label))
    out.append("</svg>")
    return "\n".join(out) + "\n"


def results_markdown(report):
    m = report["machine"]
    load = report.get("load_average") or (0, 0, 0)
    lines = [DOC_BEGIN, "",
             "Measured %s on %s, %s CPUs, %s GiB memory, Linux %s, sqlite3 %s, DuckDB %s "
             "(node package); native build (%s), the export files on %s; load average %s at "
             "the end of the run."
             % (report["date"], m.get("cpu", "?"), m["nproc"], m.get("memory_gib", "?"),
                m["kernel"], m["sqlite3"], report.get("duckdb") or "not run",
                report["build_type"], report["filesystem"], " ".join("%.2f" % x for x in load)),
             "",
             "| invoice lines | documents | rows written (FAKT_POZ) | export time | lines/s "
             "| run peak memory | per invoice line | collections | I/O floor | export / floor "
             "| sqlite3 peer | sqlite3 / export | DuckDB, 1 thread | DuckDB, fastest "
             "| DuckDB fastest / export | peers' rows same |",
             "|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|:---:|"]
    for r in report["results"]:
        peak = r.get("run_peak_bytes")
        duck = "duckdb_best_s" in r
        lines.append("| {:,} | {:,} | {:,} | {:.3f} s | {:,.0f} | {} | {} | {:.1f} MB "
                     "| {:.4f} s | {:.1f} | {:.3f} s | {:.2f} | {} | {} | {} | {} |".format(
                         r["lines"], r["documents"], r["rows"]["FAKT_POZ.TXT"], r["ours_s"],
                         r["lines_per_s"],
                         "%.1f MB" % (peak / 1e6) if peak is not None else "n/a",
                         "%.0f B" % r["run_peak_per_line"] if peak is not None else "n/a",
                         r["collection_bytes"] / 1e6, r["io_floor_s"], r["io_floor_ratio"],
                         r["peer_s"], r["peer_ratio"],
                         "%.3f s" % r["duckdb_1_s"] if duck else "n/a",
                         "%.3f s (%d thread%s)" % (r["duckdb_best_s"], r["duckdb_best_threads"],
                                                    "" if r["duckdb_best_threads"] == 1 else "s")
                         if duck else "n/a",
                         "%.2f" % r["duckdb_best_ratio"] if duck else "n/a",
                         "yes" if r["peer_same_rows"] and r.get("duckdb_same_rows", True)
                         else "**no**"))
    lines.append("")
    for e in report["exponents"]:
        lines.append("- Growth exponent from {:,} to {:,} lines: export {:.2f}, sqlite3 peer {:.2f}."
                     .format(e["from"], e["to"], e["ours"], e["peer"]))
    r0 = report["results"][0]
    lines.append("- Side by side: %d rounds per size, each one zolt-host process of %d handler "
                 "calls (%d at the smallest size), %d repeats of the I/O floor, one sqlite3 run "
                 "and one DuckDB run at each thread count. Export time: median of all the "
                 "handler calls (method: %s); I/O floor: median of all its repeats (the same "
                 "bytes, one write per file); peers: median of their rounds. Run peak memory: "
                 "the first call of the first process."
                 % (report["rounds"], report["results"][-1]["calls_per_round"],
                    r0["calls_per_round"], report["floor_repeats"], r0["timing"]["method"]))
    big = report["results"][-1]
    lines.append("- Memory bandwidth of the machine (memcpy of 256 MiB, best of 3, in the I/O "
                 "floor's process): %.2f GB/s; the %.1f MB of the six files at %s lines would "
                 "take %.4f s to copy once."
                 % (big["memcpy_gb_s"], big["export_bytes"] / 1e6, "{:,}".format(big["lines"]),
                    big["export_bytes_memcpy_s"]))
    cg = report.get("callgrind")
    if cg:
        p = cg["per_line"]
        lines.append("- Instructions per invoice line of the handler at {:,} lines (callgrind, "
                     "bench/callgrind_split.py): {:,.0f} in all; the plug-in's own code {:,.0f}, "
                     "the C library it calls {:,.0f}, the host's services {:,.0f}, the C library "
                     "they call {:,.0f}, the rest {:,.0f}.".format(
                         cg["lines"], p["handler"], p["plugin_own"], p["plugin_runtime"],
                         p["host_services"], p["host_runtime"], p["rest"]))
    lines += ["", "| Target (about 1M invoice lines) | Measured | Target | Met |",
              "|---|---|---|:---:|"]
    for t in report.get("targets", []):
        lines.append("| %s | %s | %s | %s |" % (
            t["figure"], t["measured"], t["target"] or "",
            "" if t["met"] is None else ("yes" if t["met"] else "**no**")))
    lines += ["", "![Time against size](performance-time.svg)", "", DOC_END]
    return "\n".join(lines)


def write_doc(report):
    doc = os.path.join(ROOT, "docs", "performance.md")
    with open(doc, encoding="utf-8") as f:
        text = f.read()
    begin, end = text.find(DOC_BEGIN), text.find(DOC_END)
    if begin < 0 or end < 0:
        raise RuntimeError("docs/performance.md lacks the results markers")
    text = text[:begin] + results_markdown(report) + text[end + len(DOC_END):]
    with open(doc, "w", encoding="utf-8") as f:
        f.write(text)
    with open(os.path.join(ROOT, "docs", "performance-time.svg"), "w") as f:
        f.write(svg_plot(report["results"]))
    log("wrote docs/performance.md and docs/performance-time.svg")


def report_again(args):
    """An earlier run's results, its measured figures as they were, with the bisection results
    read now: a bisection takes hours, the size runs a quiet machine, so each is redone alone."""
    with open(args.report) as f:
        report = json.load(f)
    report["limits"] = read_limits(args)
    report["targets"] = targets(report)
    print_targets(report)
    if args.write_doc:
        write_doc(report)
    return 0


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--sizes", default="10000,100000,1000000",
                        help="invoice lines per data set, comma-separated")
    parser.add_argument("--build", default=os.path.join(ROOT, "build", "native"),
                        help="native build folder (zolt-host, the libraries, bench/io_floor)")
    parser.add_argument("--work", default=os.path.join(ROOT, "build", "bench"),
                        help="data sets, databases and export folders (cached between runs)")
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--runs", type=int, default=0,
                        help="handler calls per size (default 5, 3 or 2 by size)")
    parser.add_argument("--rounds", type=int, default=3,
                        help="rounds per size, each one zolt-host process, the I/O floor and "
                             "each peer once, side by side")
    parser.add_argument("--floor-repeats", type=int, default=3,
                        help="repeats of the I/O floor in each round")
    parser.add_argument("--no-duckdb", dest="duckdb", action="store_false",
                        help="leave the DuckDB peer out")
    parser.add_argument("--duckdb-threads", default="",
                        help="thread counts for the DuckDB peer, comma-separated (default 1, "
                             "the powers of two below the processor count, and that count)")
    parser.add_argument("--duckdb-modules", default=duckdb_peer.DEFAULT_MODULES,
                        help="folder where npm installs the DuckDB package")
    parser.add_argument("--callgrind-lines", type=int, default=-1, metavar="LINES",
                        help="the size profiled with callgrind (default the largest size; 0: "
                             "none); kept in --work for binaries that did not change")
    parser.add_argument("--limits", default="",
                        help="the bisection results to report (default --work/limits.json)")
    parser.add_argument("--bisect", choices=("native", "wine"),
                        help="instead of the size runs: find by bisection, in steps of --step "
                             "lines, the largest export that completes, between --low (known "
                             "to complete) and --high")
    parser.add_argument("--low", type=int, default=1000000)
    parser.add_argument("--high", type=int, default=8000000)
    parser.add_argument("--step", type=int, default=500000)
    parser.add_argument("--scale-native", type=int, default=0, metavar="LINES",
                        help="instead of the size runs: one export of this many lines natively "
                             "(3000000 for the scale target)")
    parser.add_argument("--scale-wine", type=int, default=0, metavar="LINES",
                        help="instead of the size runs: one export of this many lines with the "
                             "Windows build under wine (2000000 for the scale target)")
    parser.add_argument("--wine-build", default=os.path.join(ROOT, "build", "win"),
                        help="the Windows build folder for --scale-wine")
    parser.add_argument("--report", default="", metavar="RESULTS",
                        help="instead of the size runs: report the results.json of an earlier "
                             "run with the bisection results of --limits (or --work), and with "
                             "--write-doc write them into the documentation")
    parser.add_argument("--write-doc", action="store_true",
                        help="write the results into docs/performance.md and the plot")
    args = parser.parse_args(argv)
    args.build = os.path.abspath(args.build)
    args.work = os.path.abspath(args.work)
    os.makedirs(args.work, exist_ok=True)
    for tool in ("zolt-host", os.path.join("bench", "io_floor")):
        if not os.path.exists(os.path.join(args.build, tool)):
            parser.error("%s is not built in %s" % (tool, args.build))
    if args.bisect:
        return bisect_limit(args)
    if args.report:
        return report_again(args)
    if args.scale_native or args.scale_wine:
        scale = []
        if args.scale_native:
            scale.append(scale_run(args, args.scale_native, False))
        if args.scale_wine:
            scale.append(scale_run(args, args.scale_wine, True))
        path = os.path.join(args.work, "scale.json")
        with open(path, "w") as f:
            json.dump({"date": datetime.date.today().isoformat(), "machine": machine(),
                       "runs": scale}, f, indent=1)
        log("results in %s" % path)
        return 0 if all(r["exit"] == 0 and not r["incomplete_notice"]
                        and r["files_match_summary"] for r in scale) else 1
    sizes = [int(s) for s in args.sizes.split(",")]
    results = [bench_size(args, n) for n in sizes]
    cache = os.path.join(args.build, "CMakeCache.txt")
    build_type = "RelWithDebInfo"
    if os.path.exists(cache):
        with open(cache) as f:
            found = re.search(r"^CMAKE_BUILD_TYPE:STRING=(.+)$", f.read(), re.M)
            if found:
                build_type = found.group(1)
    fs = subprocess.run(["df", "-T", args.work], capture_output=True, text=True).stdout.split("\n")
    report = {"date": datetime.date.today().isoformat(), "machine": machine(),
              "build_type": build_type,
              "filesystem": fs[1].split()[1] if len(fs) > 1 and fs[1] else "?",
              "rounds": args.rounds, "floor_repeats": args.floor_repeats,
              "load_average": os.getloadavg(),
              "duckdb": duckdb_peer.version(args.duckdb_modules) if args.duckdb else None,
              "results": results, "exponents": exponents(results)}
    profiled = sizes[-1] if args.callgrind_lines < 0 else args.callgrind_lines
    if profiled:
        report["callgrind"] = callgrind_figures(args, profiled)
    report["limits"] = read_limits(args)
    report["targets"] = targets(report)
    print_targets(report)
    with open(os.path.join(args.work, "results.json"), "w") as f:
        json.dump(report, f, indent=1)
    log("results in %s" % os.path.join(args.work, "results.json"))
    if args.write_doc:
        write_doc(report)
    ok = all(r["peer_same_rows"] and r.get("duckdb_same_rows", True) for r in results)
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
