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


# The two ends of a run that leave the files not what the summary says: the incomplete-export
# notice after the summary (rows dropped, a value too long for its column), and a later run's
# file error (its files stopped part way: some of this folder's files may be that run's).
_INCOMPLETE = "eksport jest niekompletny"
_FILE_ERROR = "Błąd utworzenia pliku w ścieżce."


def _parts(path):
    return re.split(r"[\\/]", path)


def _run_end_faults(name, entry, later, line):
    """The faults of how the summary's run and the runs after it ended."""
    faults = []
    notice = entry.find(_INCOMPLETE)
    if notice >= 0:
        start = entry.rfind("\n\n", 0, notice)
        shown = entry[start + 2 if start >= 0 else notice:].replace("\n", " ")
        faults.append(Fault(name, line, 0, "the last summary ends with the incomplete-export "
                            "notice: %r" % shown[:200]))
    if _FILE_ERROR in later:
        faults.append(Fault(name, line, 0, "a run after the last summary could not write its "
                            "files (%r): the folder may hold files of that run" % _FILE_ERROR))
    return faults


def _folder_of_row(path, log):
    """The folder a summary row's path names, as an absolute Linux path, and whether it is the
    whole path: a relative path is the host's folder's (the log's), drive Z: is wine's root; of
    another drive only the folders below it are known."""
    path = path.replace("\\", "/")
    drive = re.match(r"([A-Za-z]):(.*)", path, re.S)
    whole = True
    if drive:
        whole = drive.group(1).upper() == "Z"
        path = "/" + drive.group(2).lstrip("/")
    elif not path.startswith("/"):
        path = os.path.join(os.path.dirname(os.path.abspath(log)), path)
    return os.path.dirname(os.path.normpath(path)), whole


def _names_this_folder(path, folder, log):
    """Whether a summary row's path lies in this folder, compared on the whole path. The
    folder's name stands on Linux as text or as the Windows-1250 bytes that the sender wrote."""
    named, whole = _folder_of_row(path, log)
    here = os.path.realpath(folder)
    names = {here, os.fsencode(here).decode("cp1250", "replace")}
    if whole:
        return bool(names & {named, os.path.realpath(named)})
    tail = [p for p in named.split("/") if p]
    return any(name.split("/")[-len(tail):] == tail for name in names) if tail else False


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

    later = text[start + len(entry):]
    rows = list(_ROW.finditer(entry))
    if len(rows) != len(SUMMARY_ORDER):
        return [Fault(name, line_of(0), 0, "the last summary has %d rows, expected %d"
                      % (len(rows), len(SUMMARY_ORDER)))]
    faults = []
    folder_name = os.path.basename(os.path.abspath(folder))
    for k, (row, expected) in enumerate(zip(rows, SUMMARY_ORDER)):
        line = line_of(row.start())
        path, count, word = row.group(1), int(row.group(2)), row.group(3)
        parts = _parts(path)
        if parts[-1] != expected:
            faults.append(Fault(name, line, 0, "row %d names %r, expected %s"
                                % (k + 1, parts[-1], expected)))
            continue
        if len(parts) < 2 or not _names_this_folder(path, folder, log):
            faults.append(Fault(name, line, 0, "%s: the summary names %r, not this folder %r"
                                % (expected, path, folder_name)))
            continue
        if word != ("pozycja" if expected == "INFO.TXT" else "pozycji"):
            faults.append(Fault(name, line, 0, "%s: %r after the count" % (expected, word)))
        file = read.get(expected)
        if file is not None and file.data_lines != count:
            faults.append(Fault(name, line, 0, "%s: the summary counts %d, the file has %d data "
                                "lines" % (expected, count, file.data_lines)))
    return faults + _run_end_faults(name, entry, later, line_of(0))
