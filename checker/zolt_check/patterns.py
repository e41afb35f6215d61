"""The exact reading of each file: one anchored pattern per data line (the line without its
CR LF, as Windows-1250 bytes), one group per column.

A column whose quotes are doubled reads as ((?:[^"]|"")*): it cannot hold a single quote, so it
ends at the first quote that is not one of a pair. A quoted column whose quotes are not doubled
reads as (.*): it ends where the rest of the line has the form of the columns after it, whose
texts (identifiers, dates, numbers) hold no quote. Where two such columns stand side by side
(NumerFakturyK and Sprzedawca of FAKT_NAG.TXT) nothing tells where one ends when either holds
";": the greedy group gives the first of them everything up to the last ";" of the two, and
ambiguous() says so. docs/export-format.md gives the same patterns to the producer."""

import re

from . import formats as f

DOUBLED_TEXT = rb'((?:[^"]|"")*)'
TEXT = rb"(.*)"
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
                               + [_quoted(POSTAL_CODE), _quoted(TEXT)]),
    f.FAKT_NAG.name: b";".join([_quoted(TEXT), _quoted(CUSTOMER_ID), _quoted(DATE),
                                _quoted(TEXT), _quoted(TEXT)]),
    f.FAKT_POZ.name: b";".join([_quoted(LINE_NUMBER), _quoted(TEXT), _quoted(PRODUCT_ID),
                                QUANTITY, VALUE, TEXT]),
    f.STANY.name: b";".join([_quoted(DATE), _quoted(PRODUCT_ID), STOCK, _quoted(TEXT),
                             _quoted(rb"()")]),
    f.INFO.name: b";".join([_quoted(DOUBLED_TEXT), _quoted(TEXT), _quoted(DATE), _quoted(DATE),
                            _quoted(rb"(Borvik)")]),
}
_COMPILED = {name: re.compile(b"^" + p + b"$", re.S) for name, p in PATTERNS.items()}


def read_line(file_format, line):
    """The raw text of each column of a data line (doubled quotes as they stand), or None when
    the line does not have the file's form."""
    m = _COMPILED[file_format.name].match(line)
    if not m:
        return None
    return list(m.groups())


def ambiguous(file_format, cells):
    """Whether the line can be read in more than one way: a ";" inside NumerFakturyK or
    Sprzedawca, which stand side by side without doubled quotes."""
    return file_format is f.FAKT_NAG and b'";"' in cells[3]


def pattern_text(file_format):
    """The pattern as the documentation prints it."""
    return "^" + PATTERNS[file_format.name].decode("ascii") + "$"
