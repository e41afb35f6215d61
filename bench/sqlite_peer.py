#!/usr/bin/env python3
"""The SQL peer of the export: the sqlite3 shell exports the same data set to six equivalent files.

    sqlite_peer.py load DATASET DB             # JSON -> CSV -> sqlite3 .import (not timed)
    sqlite_peer.py export DB META OUTDIR       # peer_export.sql in the sqlite3 shell (timed)
    sqlite_peer.py compare OURS PEER           # do both exports carry the same rows?

META is the "<data set>.meta.json" the generator writes: the period, the warehouse and group
selection and the symbol of the run. The comparison reads our files as Windows-1250 and the
peer's as UTF-8 (the shell writes UTF-8); everything else must agree line by line, in order.
"""

import argparse
import csv
import json
import os
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
EXPORT_SQL = os.path.join(HERE, "peer_export.sql")
FILES = ["PRODUKTY.TXT", "ODBIORCY.TXT", "FAKT_NAG.TXT", "FAKT_POZ.TXT", "STANY.TXT", "INFO.TXT"]
SYMBOL = "BENCH"

SCHEMA = """
CREATE TABLE docs(idx INTEGER PRIMARY KEY, family INTEGER, number TEXT, number2 TEXT, date TEXT,
                  customer INTEGER, customer2 INTEGER, name TEXT, address TEXT, nip TEXT,
                  seller TEXT, value_mode INTEGER);
CREATE TABLE lines(doc INTEGER, lineno INTEGER, product INTEGER, warehouse INTEGER,
                   quantity INTEGER, unit TEXT, value1 REAL, value2 REAL, excluded INTEGER,
                   category INTEGER, grp INTEGER, no_merge INTEGER, pairing INTEGER,
                   PRIMARY KEY(doc, lineno)) WITHOUT ROWID;
CREATE TABLE customers(number INTEGER PRIMARY KEY, name TEXT, address TEXT, nip TEXT);
CREATE TABLE products(number INTEGER, warehouse INTEGER, name TEXT, ean TEXT, unit TEXT,
                      stock INTEGER, PRIMARY KEY(number, warehouse)) WITHOUT ROWID;
CREATE TABLE company(nip TEXT);
CREATE TABLE excluded_categories(category INTEGER PRIMARY KEY);
"""


def iter_object(text):
    """(key, value) of the top-level JSON object; the "documents" array comes as an iterator of
    its elements, decoded one at a time, so a large data set is never held as parsed objects."""
    decoder = json.JSONDecoder()
    ws = " \t\r\n"
    pos = 0

    def skip(p):
        while p < len(text) and text[p] in ws:
            p += 1
        return p

    def expect(p, char):
        p = skip(p)
        if text[p] != char:
            raise ValueError("data set: expected %r at offset %d" % (char, p))
        return p + 1

    pos = expect(pos, "{")
    if text[skip(pos)] == "}":
        return
    while True:
        key, pos = decoder.raw_decode(text, skip(pos))
        pos = expect(pos, ":")
        if key == "documents":
            pos = expect(pos, "[")
            state = {"pos": pos}

            def elements():
                p = skip(state["pos"])
                if text[p] == "]":
                    state["pos"] = p + 1
                    return
                while True:
                    value, p = decoder.raw_decode(text, skip(p))
                    yield value
                    p = skip(p)
                    if text[p] == "]":
                        state["pos"] = p + 1
                        return
                    p = expect(p, ",")

            yield key, elements()
            pos = state["pos"]
        else:
            value, pos = decoder.raw_decode(text, skip(pos))
            yield key, value
        pos = skip(pos)
        if text[pos] == "}":
            return
        pos = expect(pos, ",")


TABLES = ("docs", "lines", "customers", "products", "company", "excluded_categories")


def write_tables(dataset, work):
    """Writes the data set as one CSV file per table (TABLES) into the folder `work`, the form
    both peers load from; returns the counts of documents and lines."""
    with open(dataset, encoding="utf-8") as f:
        text = f.read()

    def writer(name):
        f = open(os.path.join(work, name + ".csv"), "w", encoding="utf-8", newline="")
        return f, csv.writer(f, lineterminator="\n")

    files = {name: writer(name) for name in TABLES}
    counts = {"docs": 0, "lines": 0}
    for key, value in iter_object(text):
        if key == "company":
            files["company"][1].writerow([value.get("nip", "")])
        elif key == "excluded_categories":
            for c in value:
                files["excluded_categories"][1].writerow([c])
        elif key == "customers":
            for c in value:
                files["customers"][1].writerow(
                    [c.get("number", 0), c.get("name", ""), c.get("address", ""),
                     c.get("nip", "")])
        elif key == "products":
            for p in value:
                files["products"][1].writerow(
                    [p.get("number", 0), p.get("warehouse", 0), p.get("name", ""),
                     p.get("ean", ""), p.get("unit", ""), p.get("stock", 0)])
        elif key == "documents":
            w_docs, w_lines = files["docs"][1], files["lines"][1]
            for idx, d in enumerate(value):
                w_docs.writerow([idx, d.get("family", 0), d.get("number", ""),
                                 d.get("number2", ""), d.get("date", ""),
                                 d.get("customer", 0), d.get("customer2", 0),
                                 d.get("name", ""), d.get("address", ""), d.get("nip", ""),
                                 d.get("seller", ""), int(bool(d.get("value_mode", False)))])
                for lineno, l in enumerate(d.get("lines", []), 1):
                    w_lines.writerow([idx, lineno, l.get("product", 0), l.get("warehouse", 0),
                                      l.get("quantity", 0), l.get("unit", ""),
                                      float(l.get("value1", 0.0)),
                                      float(l.get("value2", 0.0)),
                                      int(bool(l.get("excluded", False))),
                                      l.get("category", 0), l.get("group", 0),
                                      l.get("no_merge", 0), l.get("pairing", 0)])
                counts["lines"] += len(d.get("lines", []))
            counts["docs"] = idx + 1 if value else 0
    del text
    for f, _ in files.values():
        f.close()
    return counts


def load(dataset, db):
    """Loads the data set into a new sqlite database with the sqlite3 shell's .import."""
    if os.path.exists(db):
        os.remove(db)
    with tempfile.TemporaryDirectory(prefix="zolt-peer-") as work:
        counts = write_tables(dataset, work)
        script = [SCHEMA, ".mode csv"]
        for name in TABLES:
            script.append(".import %s %s" % (os.path.join(work, name + ".csv"), name))
        script.append("CREATE INDEX docs_date ON docs(date);")
        script.append("ANALYZE;")
        subprocess.run(["sqlite3", "-batch", "-bail", db], input="\n".join(script) + "\n",
                       text=True, check=True)
    return counts


def write_run_options(meta, outdir):
    """The run's options as data files in outdir, where the peers' SQL reads them."""
    with open(os.path.join(outdir, "run_params.csv"), "w", newline="") as f:
        w = csv.writer(f, lineterminator="\n")
        w.writerows([["from", meta["from"]], ["to", meta["to"]],
                     ["symbol", meta.get("symbol", SYMBOL)]])
    with open(os.path.join(outdir, "run_warehouses.csv"), "w") as f:
        f.writelines("%d\n" % n for n in selection(meta["warehouses"], 99))
    with open(os.path.join(outdir, "run_groups.csv"), "w") as f:
        f.writelines("%d\n" % n for n in selection(meta["groups"], 450))


def selection(text, top):
    """A picker list ("1,3,5-9", "all", "none") as the numbers it selects, 0..top."""
    if text == "all":
        return list(range(top + 1))
    if text == "none" or not text:
        return []
    out = set()
    for part in text.split(","):
        low, _, high = part.partition("-")
        low = int(low)
        high = int(high) if high else low
        out.update(range(low, high + 1))
    return sorted(n for n in out if 0 <= n <= top)


def export(db, meta, outdir):
    """Runs the peer export into outdir; returns the wall time of the sqlite3 shell in seconds."""
    os.makedirs(outdir, exist_ok=True)
    for name in FILES:
        path = os.path.join(outdir, name)
        if os.path.exists(path):
            os.remove(path)
    write_run_options(meta, outdir)
    with open(EXPORT_SQL) as script:
        start = time.perf_counter()
        subprocess.run(["sqlite3", "-batch", "-bail", os.path.abspath(db)], stdin=script,
                       cwd=outdir, check=True)
        seconds = time.perf_counter() - start
    return seconds


def compare(ours, peer, limit=5):
    """Differences between our export folder and the peer's, as readable lines (empty: same)."""
    problems = []
    for name in FILES:
        try:
            with open(os.path.join(ours, name), "rb") as f:
                a = f.read().decode("cp1250")
            with open(os.path.join(peer, name), "rb") as f:
                b = f.read().decode("utf-8")
        except OSError as e:
            problems.append("%s: %s" % (name, e))
            continue
        if a == b:
            continue
        la, lb = a.split("\r\n"), b.split("\r\n")
        problems.append("%s: ours %d lines, peer %d lines" % (name, len(la) - 1, len(lb) - 1))
        shown = 0
        for i in range(max(len(la), len(lb))):
            x = la[i] if i < len(la) else "<none>"
            y = lb[i] if i < len(lb) else "<none>"
            if x != y:
                problems.append("  line %d\n    ours: %s\n    peer: %s" % (i + 1, x, y))
                shown += 1
                if shown >= limit:
                    break
    return problems


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    sub = parser.add_subparsers(dest="command", required=True)
    p = sub.add_parser("load")
    p.add_argument("dataset")
    p.add_argument("db")
    p = sub.add_parser("export")
    p.add_argument("db")
    p.add_argument("meta")
    p.add_argument("outdir")
    p = sub.add_parser("compare")
    p.add_argument("ours")
    p.add_argument("peer")
    args = parser.parse_args(argv)
    if args.command == "load":
        counts = load(args.dataset, args.db)
        print("loaded %d documents, %d lines into %s" % (counts["docs"], counts["lines"], args.db))
    elif args.command == "export":
        with open(args.meta) as f:
            meta = json.load(f)
        print("%.3f s" % export(args.db, meta, args.outdir))
    else:
        problems = compare(args.ours, args.peer)
        for line in problems:
            print(line)
        print("same rows" if not problems else "DIFFERENT")
        return 1 if problems else 0
    return 0


if __name__ == "__main__":
    sys.exit(main())
