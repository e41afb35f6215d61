"""Command line of zolt-check."""

import argparse
import os
import sys

from .folder import check_folder
from .show import show_folder

USAGE = """zolt-check FOLDER [--log FILE]   report every fault of an export folder, one a line
       zolt-check --show FOLDER         print the six files as aligned tables (UTF-8)"""

DESCRIPTION = """Reads an ExportZOLT export folder as the producer receives it. Each fault is one
line FILE:LINE:COLUMN: what is wrong (LINE 0: the whole file; COLUMN 0: the whole line).
Exit code: 0 no fault, 1 faults found, 2 bad usage."""


def main(argv=None):
    parser = argparse.ArgumentParser(prog="zolt-check", usage=USAGE, description=DESCRIPTION)
    parser.add_argument("folder", help="the export folder (SYMBOL_DD-MM-YYYY)")
    parser.add_argument("--log", metavar="FILE",
                        help="ExportZOLT.log: its last summary must name these files and count "
                             "their data lines")
    parser.add_argument("--show", action="store_true", help="print the files as tables")
    args = parser.parse_args(argv)
    out = open(sys.stdout.fileno(), "w", encoding="utf-8", errors="replace", closefd=False)
    if not os.path.isdir(args.folder):
        parser.error("%s is not a folder" % args.folder)
    if args.show:
        complete = show_folder(args.folder, lambda line: print(line, file=out))
        out.flush()
        return 0 if complete else 1
    faults = check_folder(args.folder, args.log)
    for fault in faults:
        print("%s:%d:%d: %s" % fault, file=out)
    out.flush()
    verdict = "%d faults" % len(faults) if len(faults) != 1 else "1 fault"
    print("zolt-check: %s: %s" % (args.folder, verdict if faults else "no faults"),
          file=sys.stderr)
    return 1 if faults else 0
