#!/usr/bin/env python3
"""The DuckDB peer of the export: DuckDB's node package exports the same data set to six files.

    duckdb_peer.py install                       # the package into --modules (npm, once)
    duckdb_peer.py load DATASET DB               # JSON -> CSV -> DuckDB tables (not timed)
    duckdb_peer.py export DB META OUTDIR [--threads N]   # duckdb_export.sql (timed)

The package (@duckdb/node-api, at the version PACKAGE names) is installed with npm into the build
folder, not into the tree; node runs duckdb_peer.mjs. The files are compared with ours as the
sqlite3 peer's are (sqlite_peer.compare).
"""

import argparse
import json
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
sys.path.insert(0, HERE)
import sqlite_peer  # noqa: E402

PACKAGE = "@duckdb/node-api"
VERSION = "1.5.6-r.1"
SCRIPT = os.path.join(HERE, "duckdb_peer.mjs")
EXPORT_SQL = os.path.join(HERE, "duckdb_export.sql")
DEFAULT_MODULES = os.path.join(ROOT, "build", "duckdb-peer")


def installed(modules):
    return os.path.exists(os.path.join(modules, "node_modules", *PACKAGE.split("/"),
                                       "package.json"))


def install(modules):
    """npm installs the package at its pinned version into `modules` (when not there yet)."""
    if installed(modules):
        return
    if not shutil.which("node") or not shutil.which("npm"):
        raise RuntimeError("the DuckDB peer needs node and npm (apt-get install nodejs npm)")
    os.makedirs(modules, exist_ok=True)
    with open(os.path.join(modules, "package.json"), "w") as f:
        json.dump({"name": "zolt-duckdb-peer", "private": True,
                   "dependencies": {PACKAGE: VERSION}}, f)
    subprocess.run(["npm", "install", "--no-audit", "--no-fund"], cwd=modules, check=True)


def version(modules):
    with open(os.path.join(modules, "node_modules", *PACKAGE.split("/"), "package.json")) as f:
        return json.load(f)["version"]


def load(dataset, db, modules=DEFAULT_MODULES):
    install(modules)
    for path in (db, db + ".wal"):
        if os.path.exists(path):
            os.remove(path)
    with tempfile.TemporaryDirectory(prefix="zolt-duckdb-") as work:
        counts = sqlite_peer.write_tables(dataset, work)
        subprocess.run(["node", SCRIPT, modules, "load", os.path.abspath(db), work], check=True)
    return counts


def export(db, meta, outdir, threads, modules=DEFAULT_MODULES):
    """Runs the peer export into outdir with `threads` threads; returns the seconds DuckDB took
    from opening the database to the last file written."""
    os.makedirs(outdir, exist_ok=True)
    for name in sqlite_peer.FILES:
        path = os.path.join(outdir, name)
        if os.path.exists(path):
            os.remove(path)
    sqlite_peer.write_run_options(meta, outdir)
    out = subprocess.run(["node", SCRIPT, modules, "export", os.path.abspath(db), str(threads),
                          EXPORT_SQL], cwd=outdir, capture_output=True, text=True)
    if out.returncode != 0:
        raise RuntimeError("the DuckDB peer failed (exit %d):\n%s"
                           % (out.returncode, out.stderr[-3000:]))
    return json.loads(out.stdout.strip().splitlines()[-1])["seconds"]


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--modules", default=DEFAULT_MODULES)
    sub = parser.add_subparsers(dest="command", required=True)
    sub.add_parser("install")
    p = sub.add_parser("load")
    p.add_argument("dataset")
    p.add_argument("db")
    p = sub.add_parser("export")
    p.add_argument("db")
    p.add_argument("meta")
    p.add_argument("outdir")
    p.add_argument("--threads", type=int, default=os.cpu_count() or 1)
    args = parser.parse_args(argv)
    if args.command == "install":
        install(args.modules)
        print("%s %s in %s" % (PACKAGE, version(args.modules), args.modules))
    elif args.command == "load":
        counts = load(args.dataset, args.db, args.modules)
        print("loaded %d documents, %d lines into %s" % (counts["docs"], counts["lines"], args.db))
    else:
        with open(args.meta) as f:
            meta = json.load(f)
        meta.setdefault("symbol", sqlite_peer.SYMBOL)
        print("%.3f s" % export(args.db, meta, args.outdir, args.threads, args.modules))
    return 0


if __name__ == "__main__":
    sys.exit(main())
