"""The exact reading of each file: one anchored pattern per data line (the line without its
CR LF, as Windows-1250 bytes), one group per column.

A column whose quotes are doubled reads as ((?:[^"]|"")*): it cannot hold a single quote, so it
ends at the first quote that is not one of a pair. A quoted column whose quotes are not doubled
reads as (.{0,N}), N its width: it ends where the rest of the line has the form of the columns
after it, whose texts (identifiers, dates, numbers) hold no quote. Where two such columns stand
side by side (NumerFakturyK and Sprzedawca of FAKT_NAG.TXT) nothing tells where one ends when
either holds '";"': the greedy group gives the first of them everything up to the last '";"'
of the two that leaves both within their widths, and ambiguous() says when another place would
do too. docs/export-format.md gives the same patterns to the producer."""

import re

from . import formats as f

DOUBLED_TEXT = rb'((?:[^"]|"")*)'


def text(width):
    """A quoted column whose quotes are not doubled, at most width characters."""
    return rb"(.{0,%d})" % width


CUSTOMER_ID = rb"(-?\d+)"
PRODUCT_ID = rb"(\d{3}(?:\d{6}|-\d{5}))"
LINE_NUMBER = rb"(\d{4,})"
DATE = rb"(\d\d-\d\d-\d{4})"
POSTAL_CODE = rb"(\d\d-\d\d\d|)"
QUANTITY = rb"(-?\d+\.\d{3})"
VALUE = rb"(-?\d+\.\d{2}|)"  # empty: a value too long for its column
STOCK = rb"(-?\d+\.\d{3}|0\.0)"


def _quoted(group):
    return b'"' + group + b'"'


PATTERNS = {
    f.PRODUKTY.name: b";".join([_quoted(DOUBLED_TEXT)] * 3),
    f.ODBIORCY.name: b";".join([_quoted(CUSTOMER_ID)] + [_quoted(DOUBLED_TEXT)] * 3
                               + [_quoted(POSTAL_CODE), _quoted(text(50))]),
    f.FAKT_NAG.name: b";".join([_quoted(text(50)), _quoted(CUSTOMER_ID), _quoted(DATE),
                                _quoted(text(50)), _quoted(text(50))]),
    f.FAKT_POZ.name: b";".join([_quoted(LINE_NUMBER), _quoted(text(50)), _quoted(PRODUCT_ID),
                                QUANTITY, VALUE, text(50)]),
    f.STANY.name: b";".join([_quoted(DATE), _quoted(PRODUCT_ID), STOCK, _quoted(text(50)),
                             _quoted(rb"()")]),
    f.INFO.name: b";".join([_quoted(DOUBLED_TEXT), _quoted(text(31)), _quoted(DATE),
                            _quoted(DATE), _quoted(rb"(Borvik)")]),
}
_COMPILED = {name: re.compile(b"^" + p + b"$", re.S) for name, p in PATTERNS.items()}


def read_line(file_format, line):
    """The raw text of each column of a data line (doubled quotes as they stand), or None when
    the line does not have the file's form."""
    m = _COMPILED[file_format.name].match(line)
    if not m:
        return None
    return list(m.groups())


def splits(second_number, seller, width=50):
    """The ways the end of a FAKT_NAG.TXT line ("K";"S") can be cut into a second number and a
    seller of at most width characters each: (K, S) pairs, the one the pattern reads first."""
    joined = second_number + b'";"' + seller
    found = []
    at = len(joined)
    while True:
        at = joined.rfind(b'";"', 0, at)
        if at < 0:
            return found
        if at <= width and len(joined) - at - 3 <= width:
            found.append((joined[:at], joined[at + 3:]))


def ambiguous(file_format, cells):
    """Whether the line can be read in more than one way: a '";"' inside NumerFakturyK or
    Sprzedawca, which stand side by side without doubled quotes, where another cut would leave
    both within their widths too."""
    return file_format is f.FAKT_NAG and len(splits(cells[3], cells[4])) > 1


def pattern_text(file_format):
    """The pattern as the documentation prints it."""
    return "^" + PATTERNS[file_format.name].decode("ascii") + "$"
