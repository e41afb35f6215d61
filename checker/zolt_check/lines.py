"""Cutting a file into its lines and a line into its columns, as the file's format places them.

A line is cut by the format, not as strict CSV: the module doubles the quotes of some columns
only (formats.DOUBLED), and writes an inner quote of the others as it stands (formats.QUOTED), so
a quoted column ends at the first quote that is followed by ";" or by the end of the line."""

from collections import namedtuple

from .formats import DOUBLED, PLAIN

# file: the file's name; line: 1-based line number, 0 for the whole file; column: 1-based column
# number, 0 for the whole line; text: what is wrong.
Fault = namedtuple("Fault", "file line column text")

BOM = b"\xef\xbb\xbf"


def file_lines(name, data, faults):
    """The lines of a file as (line number, bytes without the line end). Every line must end in
    CR LF and hold no other CR or LF."""
    if data.startswith(BOM):
        faults.append(Fault(name, 1, 0, "begins with a UTF-8 byte-order mark"))
        data = data[len(BOM):]
    pieces = data.split(b"\n")
    tail = pieces.pop()  # what follows the last line feed: nothing in a sound file
    lines = []
    for number, piece in enumerate(pieces, 1):
        if piece.endswith(b"\r"):
            piece = piece[:-1]
        else:
            faults.append(Fault(name, number, 0, "ends in a line feed without a carriage return"))
        lines.append((number, piece))
    if tail:
        faults.append(Fault(name, len(pieces) + 1, 0, "the last line has no line end (CR LF)"))
        lines.append((len(pieces) + 1, tail))
    for number, line in lines:
        if b"\r" in line:
            faults.append(Fault(name, number, 0, "a carriage return inside the line"))
    return lines


def _closing_quote(line, start, column):
    """Position of the quote that closes a quoted column whose text starts at start, or a fault
    text."""
    at = start
    while True:
        quote = line.find(b'"', at)
        if quote < 0:
            return None, "no closing quote"
        after = line[quote + 1:quote + 2]
        if after in (b";", b""):
            return quote, None
        if column.quoting == DOUBLED:
            if after == b'"':
                at = quote + 2
                continue
            return None, "a quote inside the text is not doubled"
        at = quote + 1


def split_columns(line, columns):
    """The raw text of each column (between its quotes, doubled quotes as they stand), and None;
    or the columns read so far and a fault (column number, text) when the line does not fit the
    format."""
    fields = []
    at, end = 0, len(line)
    for number, column in enumerate(columns, 1):
        if number > 1:
            if at >= end:
                return fields, (number, "missing: the line has %d columns, expected %d"
                                % (number - 1, len(columns)))
            at += 1  # the ";" the previous column ended at
        if column.quoting == PLAIN:
            stop = line.find(b";", at)
            stop = end if stop < 0 else stop
            if line[at:at + 1] == b'"':
                return fields, (number, "stands in quotes; this column is written without them")
            fields.append(line[at:stop])
            at = stop
            continue
        if line[at:at + 1] != b'"':
            return fields, (number, "does not begin with a quote")
        quote, problem = _closing_quote(line, at + 1, column)
        if problem:
            return fields, (number, problem)
        fields.append(line[at + 1:quote])
        at = quote + 1
    if at < end:
        return fields, (len(columns) + 1, "the line has more than %d columns" % len(columns))
    return fields, None


def value(column, raw):
    """The column's text as the producer reads it (doubled quotes read once), in Unicode."""
    if column.quoting == DOUBLED:
        raw = raw.replace(b'""', b'"')
    return raw.decode("cp1250", "replace")
