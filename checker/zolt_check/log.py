"""The export log's last summary against the folder: it names the six files of this folder, in
the summary's order, and each count equals the data lines of its file.

The log is Windows-1250; each entry ends in CR LF, while the summary's own rows end in a bare
line feed. A row is the layout directive "\\x01tl3p70\\x01", the path between the emphasis bytes
\\x02 and \\x01, a tab, the count in 6 characters and "pozycji" ("pozycja" for INFO.TXT)."""

import os
import re

from .formats import SUMMARY_ORDER
from .lines import Fault

_SUMMARY = "EXPORT:\n"
_ROW = re.compile(r"\x01tl3p70\x01\x02([^\x01]*)\x01\t *(\d+) (pozycj[ia])")


def _parts(path):
    return re.split(r"[\\/]", path)


def check_log(folder, log, read):
    """read: file name -> folder.ReadFile (None for a missing file)."""
    name = os.path.basename(log)
    try:
        with open(log, "rb") as stream:
            text = stream.read().decode("cp1250", "replace")
    except OSError as e:
        return [Fault(name, 0, 0, "cannot be read: %s" % e.strerror)]
    start = text.rfind(_SUMMARY)
    if start < 0:
        return [Fault(name, 0, 0, "holds no export summary")]
    end = text.find("\r\n", start)
    entry = text[start:] if end < 0 else text[start:end]

    def line_of(offset):
        return text.count("\n", 0, start + offset) + 1

    rows = list(_ROW.finditer(entry))
    if len(rows) != len(SUMMARY_ORDER):
        return [Fault(name, line_of(0), 0, "the last summary has %d rows, expected %d"
                      % (len(rows), len(SUMMARY_ORDER)))]
    faults = []
    # The folder's name as text, and as Windows-1250 bytes (as a Windows machine wrote them)
    folder_name = os.path.basename(os.path.abspath(folder))
    folder_names = {folder_name, os.fsencode(folder_name).decode("cp1250", "replace")}
    for k, (row, expected) in enumerate(zip(rows, SUMMARY_ORDER)):
        line = line_of(row.start())
        path, count, word = row.group(1), int(row.group(2)), row.group(3)
        parts = _parts(path)
        if parts[-1] != expected:
            faults.append(Fault(name, line, 0, "row %d names %r, expected %s"
                                % (k + 1, parts[-1], expected)))
            continue
        if len(parts) < 2 or parts[-2] not in folder_names:
            faults.append(Fault(name, line, 0, "%s: the summary names %r, not this folder %r"
                                % (expected, path, folder_name)))
            continue
        if word != ("pozycja" if expected == "INFO.TXT" else "pozycji"):
            faults.append(Fault(name, line, 0, "%s: %r after the count" % (expected, word)))
        file = read.get(expected)
        if file is not None and file.data_lines != count:
            faults.append(Fault(name, line, 0, "%s: the summary counts %d, the file has %d data "
                                "lines" % (expected, count, file.data_lines)))
    return faults
