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
results markers) with the plot docs/performance-time.svg.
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
import sqlite_peer  # noqa: E402

SYMBOL = sqlite_peer.SYMBOL
# Row widths of the five collections (collect/rows.h); a product row also keeps the 206 bytes of
# what it was built from beside it (collect/products.cpp).
ROW_BYTES = {"InvoiceHeaders": 193, "Customers": 495, "InvoiceLines": 220, "Stock": 189,
             "Products": 171 + 206}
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


def bench_size(args, lines):
    data, meta = dataset(args.work, lines, args.seed)
    runs = args.runs if args.runs else (5 if lines <= 20000 else 3 if lines <= 200000 else 2)
    home = os.path.join(args.work, "home-%d" % lines)
    log("%d lines: zolt-host, %d calls" % (meta["lines"], runs))
    timing = time_export(args.build, data, meta, home, runs)
    ours = export_folder(home, meta)
    rows = {name: count_lines(ours, name) for name in sqlite_peer.FILES}
    # The five collections as the run built them: one header row per exported document, one
    # invoice line row per line written, and the distinct customer, stock and product rows.
    collection_bytes = (rows["FAKT_NAG.TXT"] * ROW_BYTES["InvoiceHeaders"]
                        + rows["ODBIORCY.TXT"] * ROW_BYTES["Customers"]
                        + rows["FAKT_POZ.TXT"] * ROW_BYTES["InvoiceLines"]
                        + rows["STANY.TXT"] * ROW_BYTES["Stock"]
                        + rows["PRODUKTY.TXT"] * ROW_BYTES["Products"])
    floor_dir = os.path.join(args.work, "floor-%d" % lines)
    os.makedirs(floor_dir, exist_ok=True)
    floor_out = subprocess.run([os.path.join(args.build, "bench", "io_floor"), ours, floor_dir,
                                str(args.floor_repeats)], capture_output=True, text=True,
                               check=True).stdout
    # The floor is a limit, so its best repeat counts (small files vary most between repeats).
    floor = float(re.search(r"min_s=([\d.]+)", floor_out).group(1))

    db = os.path.join(args.work, "peer-%d-s%d.db" % (lines, args.seed))
    if not os.path.exists(db) or os.path.getmtime(db) < os.path.getmtime(data):
        log("loading the peer's database (not timed)")
        sqlite_peer.load(data, db)
    peer_dir = os.path.join(args.work, "peer-%d" % lines)
    peer_times = [sqlite_peer.export(db, meta, peer_dir) for _ in range(args.peer_runs)]
    problems = sqlite_peer.compare(ours, peer_dir)
    for p in problems:
        log("peer differs: " + p)

    ours_s = statistics.median(timing["wall_s"])
    result = {
        "lines": meta["lines"], "documents": meta["documents"], "rows": rows,
        "export_bytes": folder_bytes(ours), "collection_bytes": collection_bytes,
        "timing": timing, "ours_s": ours_s, "lines_per_s": meta["lines"] / ours_s,
        "io_floor_s": floor, "io_floor_ratio": ours_s / floor,
        "peer_s": statistics.median(peer_times), "peer_runs_s": peer_times,
        "peer_ratio": statistics.median(peer_times) / ours_s,
        "peer_same_rows": not problems, "peer_problems": problems[:20],
    }
    if "peak_kib" in timing and "rss_before_kib" in timing:
        run_kib = timing["peak_kib"] - timing["rss_before_kib"]
        result["run_peak_bytes"] = run_kib * 1024
        result["run_peak_over_collections"] = run_kib * 1024 / collection_bytes
        result["run_peak_per_line"] = run_kib * 1024 / meta["lines"]
    log("%d lines: %.3f s (%.0f lines/s), floor x%.1f, peer %.3f s (x%.2f), same rows: %s"
        % (meta["lines"], ours_s, result["lines_per_s"], result["io_floor_ratio"],
           result["peer_s"], result["peer_ratio"], not problems))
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


# ---- The document ----------------------------------------------------------------------------

def svg_plot(results):
    """Time against size, both axes logarithmic, as a small hand-written SVG."""
    width, height, left, right, top, bottom = 640, 400, 70, 160, 20, 50
    series = [("our export", "ours_s", "#c0392b"), ("sqlite3 peer", "peer_s", "#2471a3"),
              ("I/O floor", "io_floor_s", "#7f8c8d")]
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
    lines = [DOC_BEGIN, "",
             "Measured %s on %s, %s CPUs, %s GiB memory, Linux %s, sqlite3 %s; native build "
             "(%s), the export files on %s."
             % (report["date"], m.get("cpu", "?"), m["nproc"], m.get("memory_gib", "?"),
                m["kernel"], m["sqlite3"], report["build_type"], report["filesystem"]), "",
             "| invoice lines | documents | rows written (FAKT_POZ) | export time | lines/s "
             "| run peak memory | per invoice line | collections | peak / collections | I/O floor "
             "| export / floor | sqlite3 peer | peer / export | peer rows same |",
             "|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|:---:|"]
    for r in report["results"]:
        peak = r.get("run_peak_bytes")
        lines.append("| {:,} | {:,} | {:,} | {:.3f} s | {:,.0f} | {} | {} | {:.1f} MB | {} "
                     "| {:.4f} s | {:.1f} | {:.3f} s | {:.2f} | {} |".format(
                         r["lines"], r["documents"], r["rows"]["FAKT_POZ.TXT"], r["ours_s"],
                         r["lines_per_s"],
                         "%.1f MB" % (peak / 1e6) if peak is not None else "n/a",
                         "%.0f B" % r["run_peak_per_line"] if peak is not None else "n/a",
                         r["collection_bytes"] / 1e6,
                         "%.2f" % r["run_peak_over_collections"] if peak is not None else "n/a",
                         r["io_floor_s"], r["io_floor_ratio"], r["peer_s"], r["peer_ratio"],
                         "yes" if r["peer_same_rows"] else "**no**"))
    lines.append("")
    for e in report["exponents"]:
        lines.append("- Growth exponent from {:,} to {:,} lines: export {:.2f}, sqlite3 peer {:.2f}."
                     .format(e["from"], e["to"], e["ours"], e["peer"]))
    lines.append("- Export time: median of the handler calls of one zolt-host process "
                 "(method: %s); peer: median of %d runs of the sqlite3 shell; I/O floor: best "
                 "of %d repeats." % (report["results"][0]["timing"]["method"],
                                     report["peer_runs"], report["floor_repeats"]))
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
    parser.add_argument("--peer-runs", type=int, default=3)
    parser.add_argument("--floor-repeats", type=int, default=7)
    parser.add_argument("--scale-native", type=int, default=0, metavar="LINES",
                        help="instead of the size runs: one export of this many lines natively "
                             "(3000000 for the scale target)")
    parser.add_argument("--scale-wine", type=int, default=0, metavar="LINES",
                        help="instead of the size runs: one export of this many lines with the "
                             "Windows build under wine (2000000 for the scale target)")
    parser.add_argument("--wine-build", default=os.path.join(ROOT, "build", "win"),
                        help="the Windows build folder for --scale-wine")
    parser.add_argument("--write-doc", action="store_true",
                        help="write the results into docs/performance.md and the plot")
    args = parser.parse_args(argv)
    args.build = os.path.abspath(args.build)
    args.work = os.path.abspath(args.work)
    os.makedirs(args.work, exist_ok=True)
    for tool in ("zolt-host", os.path.join("bench", "io_floor")):
        if not os.path.exists(os.path.join(args.build, tool)):
            parser.error("%s is not built in %s" % (tool, args.build))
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
              "peer_runs": args.peer_runs, "floor_repeats": args.floor_repeats,
              "results": results, "exponents": exponents(results)}
    with open(os.path.join(args.work, "results.json"), "w") as f:
        json.dump(report, f, indent=1)
    log("results in %s" % os.path.join(args.work, "results.json"))
    if args.write_doc:
        write_doc(report)
    ok = all(r["peer_same_rows"] for r in results)
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
