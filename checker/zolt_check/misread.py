"""Lines that a standard CSV reader (quotes doubled inside quoted fields, RFC 4180) reads other
than the format means them. The format lets some columns hold what CSV would have to escape: a
quote inside a quoted column whose quotes are not doubled, a ";" or a leading quote in the unit
of FAKT_POZ.TXT, which stands without quotes. Such a line is no fault of the file, but a plain
CSV import shifts or merges its cells."""

from .formats import PLAIN, QUOTED
from .patterns import ambiguous


def misreadings(file_format, cells):
    """(column number, why) for each column of a line read by the exact rule that a CSV reader
    reads wrongly, and the ambiguous pair of FAKT_NAG.TXT."""
    found = []
    for number, (column, raw) in enumerate(zip(file_format.columns, cells), 1):
        if column.quoting == QUOTED and b'"' in raw:
            found.append((number, "%s: a quote inside the text is not doubled" % column.name))
        elif column.quoting == PLAIN and b";" in raw:
            found.append((number, "%s: a ';' inside a column without quotes" % column.name))
        elif column.quoting == PLAIN and raw.startswith(b'"'):
            found.append((number, "%s: a quote at the start of a column without quotes"
                          % column.name))
    if ambiguous(file_format, cells):
        found.append((4, "NumerFakturyK and Sprzedawca: '\";\"' inside them, so no reader can "
                         "tell where one ends (read: up to the last '\";\"' that leaves both "
                         "within 50 characters)"))
    return found
