"""The dates of a data set's documents, for scripts/demo.sh: which period covers them, and how
many lie in a given one.

    python3 scripts/dataset_dates.py FILE [FROM TO]

prints one line "COUNT FIRST LAST" (the number of dated documents, the earliest and the latest
date, "-" for both when there is none), and with FROM and TO (YYYY-MM-DD) a fourth number: how
many of them are dated within FROM to TO, both days included. A file that is not a data set
prints nothing and exits 1: zolt-host, which loads it, says what is wrong with it."""

import json
import sys


def document_dates(data):
    if not isinstance(data, dict) or not isinstance(data.get("documents", []), list):
        raise ValueError("not a data set")
    # The loader takes dates as YYYY-MM-DD only, so comparing the texts compares the days.
    return sorted(d["date"] for d in data.get("documents", [])
                  if isinstance(d, dict) and isinstance(d.get("date"), str) and d["date"])


def main(args):
    if len(args) not in (1, 3):
        sys.exit(__doc__.strip().splitlines()[2].strip())
    try:
        with open(args[0], encoding="utf-8") as f:
            dates = document_dates(json.load(f))
    except (OSError, ValueError):
        return 1
    words = [str(len(dates)), dates[0] if dates else "-", dates[-1] if dates else "-"]
    if len(args) == 3:
        words.append(str(sum(1 for d in dates if args[1] <= d <= args[2])))
    print(" ".join(words))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
