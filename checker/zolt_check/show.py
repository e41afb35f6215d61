"""--show: the six files as aligned tables, in UTF-8, each column's text as the producer reads it
(no enclosing quotes, doubled quotes read once). A line that does not fit its file's format is
shown whole, as it stands."""

import os
import re

from . import formats as f
from .lines import file_lines, split_columns, value
from .patterns import read_line

_RIGHT = {f.QUANTITY, f.VALUE, f.STOCK}
# Control characters (an escape byte among them) would act on the terminal: each is shown as
# \xNN instead, and so is a byte that is no Windows-1250 character (U+FFFD after decoding).
_INVISIBLE = re.compile("[\x00-\x1f\x7f-\x9f]")


def visible(text):
    return _INVISIBLE.sub(lambda m: "\\x%02x" % ord(m.group()), text)


def _table(file_format, data):
    columns = file_format.columns
    rows, odd = [], []
    for number, line in file_lines(file_format.name, data, [])[1:]:
        raw = read_line(file_format, line)
        if raw is None:
            raw, problem = split_columns(line, columns)
            if problem:
                odd.append((number, visible(line.decode("cp1250", "replace"))))
                continue
        rows.append([visible(value(c, t)) for c, t in zip(columns, raw)])
    widths = [max([len(c.name)] + [len(r[i]) for r in rows]) for i, c in enumerate(columns)]

    def cells(texts):
        out = []
        for c, w, t in zip(columns, widths, texts):
            out.append(t.rjust(w) if c.kind in _RIGHT else t.ljust(w))
        return " | ".join(out).rstrip()

    out = [cells([c.name for c in columns]), "-+-".join("-" * w for w in widths)]
    out += [cells(r) for r in rows]
    out += ["line %d, not in the file's format: %s" % (n, t) for n, t in odd]
    return out


def show_folder(folder, write):
    """Writes the tables with write (one text a line); False when a file is missing."""
    complete = True
    for file_format in f.FILES:
        path = os.path.join(folder, file_format.name)
        if not os.path.isfile(path):
            write("== %s: missing" % file_format.name)
            complete = False
            continue
        with open(path, "rb") as stream:
            lines = _table(file_format, stream.read())
        write("== %s (%d data lines)" % (file_format.name, len(lines) - 2))
        for line in lines:
            write(line)
        write("")
    return complete
