"""--csv: the six files as standard CSV (RFC 4180: a field with the separator, a quote or a line
break stands in quotes, its quotes doubled; lines end in CR LF), UTF-8 without a byte-order
mark, header line first, so that any CSV reader opens them with its defaults."""

import csv
import os

from . import formats as f

SEPARATORS = (";", ",")


def csv_name(file_format):
    """PRODUKTY.TXT -> PRODUKTY.csv"""
    return os.path.splitext(file_format.name)[0] + ".csv"


def write_csv(tables, out_dir, separator):
    """Writes one .csv file per export file into out_dir (made when missing); returns their
    paths. Each file is written under a temporary name and then moved over the old one, so an
    interrupted run leaves no half file under the right name."""
    os.makedirs(out_dir, exist_ok=True)
    written = []
    for file_format in f.FILES:
        path = os.path.join(out_dir, csv_name(file_format))
        work = path + ".part"
        with open(work, "w", encoding="utf-8", newline="") as stream:
            writer = csv.writer(stream, delimiter=separator, quotechar='"', doublequote=True,
                                lineterminator="\r\n", quoting=csv.QUOTE_MINIMAL)
            writer.writerow([c.name for c in file_format.columns])
            for _, values in tables.files[file_format.name]:
                writer.writerow(values)
        os.replace(work, path)
        written.append(path)
    return written
