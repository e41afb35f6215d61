"""Command line of zolt-check."""

import argparse
import os
import sys

from .folder import check_folder
from .show import show_folder

USAGE = """zolt-check FOLDER [--log FILE] [--strict]
                                 report every fault of an export folder, one a line
       zolt-check --show FOLDER         print the six files as aligned tables (UTF-8)
       zolt-check --csv OUTDIR FOLDER [--separator ';'|','] [--accept-faults]
                                 write the six files as standard CSV (UTF-8) into OUTDIR
       zolt-check --sqlite DB FOLDER [--accept-faults]
                                 load the folder into the SQLite database DB"""

DESCRIPTION = """Reads an ExportZOLT export folder as the producer receives it. Each fault is one
line FILE:LINE:COLUMN: what is wrong (LINE 0: the whole file; COLUMN 0: the whole line). A line
that the format allows but a standard CSV reader misreads is a line FILE:LINE:COLUMN: warning:
why. Exit code: 0 no fault, 1 faults found (or, with --strict, warnings), 2 bad usage."""


def _report(faults, warnings, out):
    for fault in faults:
        print("%s:%d:%d: %s" % fault, file=out)
    for warning in warnings:
        print("%s:%d:%d: warning: %s" % warning, file=out)
    out.flush()


def _count(n, what):
    return "%d %s%s" % (n, what, "" if n == 1 else "s")


def _convert(args, out):
    """--csv and --sqlite: refused for a folder with faults unless --accept-faults, when only
    the lines read whole are converted."""
    from .tables import read_tables
    from .to_csv import write_csv
    from .to_sqlite import load_sqlite
    tables = read_tables(args.folder)
    _report(tables.faults, tables.warnings, out)
    if tables.faults and not args.accept_faults:
        print("zolt-check: %s: %s; nothing written (--accept-faults converts the lines that "
              "can be read)" % (args.folder, _count(len(tables.faults), "fault")),
              file=sys.stderr)
        return 1
    if len(tables.files["INFO.TXT"]) != 1:
        print("zolt-check: %s: INFO.TXT has no line that can be read: nothing written"
              % args.folder, file=sys.stderr)
        return 1
    lines = sum(len(rows) for rows in tables.files.values())
    if args.csv:
        write_csv(tables, args.csv, args.separator)
        print("zolt-check: %s: %d lines written as CSV into %s" % (args.folder, lines, args.csv),
              file=sys.stderr)
    else:
        export_id, replaced = load_sqlite(tables, args.folder, args.sqlite)
        print("zolt-check: %s: %d lines loaded into %s as export %d%s" % (
            args.folder, lines, args.sqlite, export_id,
            ", replacing the earlier load of the same sender and period" if replaced else ""),
            file=sys.stderr)
    return 0


def main(argv=None):
    parser = argparse.ArgumentParser(prog="zolt-check", usage=USAGE, description=DESCRIPTION)
    parser.add_argument("folder", help="the export folder (SYMBOL_DD-MM-YYYY)")
    parser.add_argument("--log", metavar="FILE",
                        help="ExportZOLT.log: its last summary must name these files and count "
                             "their data lines, and the run must have ended complete")
    parser.add_argument("--strict", action="store_true",
                        help="warnings (lines a standard CSV reader misreads) are faults too")
    actions = parser.add_mutually_exclusive_group()
    actions.add_argument("--show", action="store_true", help="print the files as tables")
    actions.add_argument("--csv", metavar="OUTDIR",
                         help="write the six files as standard CSV files into OUTDIR")
    actions.add_argument("--sqlite", metavar="DB", help="load the folder into an SQLite database")
    parser.add_argument("--separator", choices=(";", ","), default=";",
                        help="the CSV files' separator (default ';')")
    parser.add_argument("--accept-faults", action="store_true",
                        help="convert a folder with faults: the lines that can be read")
    args = parser.parse_args(argv)
    out = open(sys.stdout.fileno(), "w", encoding="utf-8", errors="replace", closefd=False)
    if not os.path.isdir(args.folder):
        parser.error("%s is not a folder" % args.folder)
    if args.show:
        complete = show_folder(args.folder, lambda line: print(line, file=out))
        out.flush()
        return 0 if complete else 1
    if args.csv or args.sqlite:
        return _convert(args, out)
    warnings = []
    faults = check_folder(args.folder, args.log, warnings)
    _report(faults, warnings, out)
    verdict = _count(len(faults), "fault") if faults else "no faults"
    if warnings:
        verdict += ", " + _count(len(warnings), "warning")
    print("zolt-check: %s: %s" % (args.folder, verdict), file=sys.stderr)
    return 1 if faults or (args.strict and warnings) else 0
