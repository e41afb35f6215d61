"""The whole export folder: each file line by line, then what the files say together (unique
identifiers in ascending order, the joins between the files, the period of INFO.TXT), and with
an export log, its last summary against the files."""

import os

from . import fields
from . import formats as f
from .lines import Fault, file_lines, split_columns, value
from .misread import misreadings
from .patterns import read_line
from .log import check_log


class ReadFile:
    """One export file as read: its data lines cut into columns. A line that does not fit the
    format keeps the columns read before its fault."""

    def __init__(self, file_format):
        self.format = file_format
        self.data_lines = 0
        # (line number, raw texts, values); a column whose text has a fault holds None, so that
        # the joins and the identifier checks do not report it again
        self.rows = []

    def column(self, name):
        return [c.name for c in self.format.columns].index(name)

    def values(self, name):
        """(line number, raw text, value) of one column, over the lines that hold it."""
        i = self.column(name)
        return [(number, raw[i], values[i]) for number, raw, values in self.rows
                if i < len(raw) and raw[i] is not None]

    def complete(self, name):
        """Whether every data line was read as far as this column."""
        return len(self.values(name)) == self.data_lines


def read_file(folder, file_format, faults, warnings=None):
    """Reads one file and reports the faults of its lines, and to warnings the lines a standard
    CSV reader misreads; None when the file is missing. A line is read by the file's exact
    pattern; one that does not have the file's form is cut column by column, so that its fault
    names the column where the form ends."""
    name = file_format.name
    path = os.path.join(folder, name)
    if not os.path.isfile(path):
        faults.append(Fault(name, 0, 0, "missing"))
        return None
    with open(path, "rb") as stream:
        data = stream.read()
    read = ReadFile(file_format)
    lines = file_lines(name, data, faults)
    if not lines:
        faults.append(Fault(name, 1, 0, "empty: no header line"))
        return read
    header = f.header_line(file_format).encode()
    (_, first), data_lines = lines[0], lines[1:]
    if first != header:
        faults.append(Fault(name, 1, 0, "header line %r, expected %r"
                            % (first.decode("cp1250", "replace"), header.decode())))
    read.data_lines = len(data_lines)
    columns = file_format.columns
    for number, line in data_lines:
        raw = read_line(file_format, line)
        if raw is None:
            raw, problem = split_columns(line, columns)
            if problem:
                column, text = problem
                name_of = columns[column - 1].name + ": " if column <= len(columns) else ""
                faults.append(Fault(name, number, column, name_of + text))
        elif warnings is not None:
            for column, text in misreadings(file_format, raw):
                warnings.append(Fault(name, number, column, text))
        values = []
        for index, (column, text) in enumerate(zip(columns, raw), 1):
            problems = fields.column_problems(column, text)
            for problem in problems:
                faults.append(Fault(name, number, index, column.name + ": " + problem))
            values.append(None if problems else value(column, text))
            if problems:
                raw[index - 1] = None
        read.rows.append((number, raw, values))
    return read


def _unique_ascending(read, column_name, faults):
    """The file lists each identifier once, in ascending byte order (as the module sorts)."""
    column = read.column(column_name) + 1
    seen = {}
    previous = None
    for number, key, shown in read.values(column_name):
        if key in seen:
            faults.append(Fault(read.format.name, number, column, "%s %s already on line %d"
                                % (column_name, shown, seen[key])))
            continue
        if previous is not None and key < previous[1]:
            faults.append(Fault(read.format.name, number, column,
                                "%s %s after %s of line %d: not in ascending order"
                                % (column_name, shown, previous[2], previous[0])))
        seen[key] = number
        previous = (number, key, shown)


def _join(read, column_name, target, target_column, faults, what):
    """Every value of read's column stands in target's column. Not decided when a line of the
    target could not be read as far as that column: its fault is reported already."""
    if not target.complete(target_column):
        return
    known = {v for _, _, v in target.values(target_column)}
    column = read.column(column_name) + 1
    for number, _, v in read.values(column_name):
        if v not in known:
            faults.append(Fault(read.format.name, number, column, "%s %s %s %s"
                                % (column_name, v, what, target.format.name)))


def _dates(read, column_name):
    """(line number, date or None, text) of a date column."""
    return [(n, fields.parse_date(raw), v) for n, raw, v in read.values(column_name)]


def _period(info, stock, headers, faults):
    """INFO.TXT's one line and its period; the stock date is the period's last day and every
    document is issued within the period."""
    if info.data_lines != 1:
        faults.append(Fault(f.INFO.name, 2 if info.data_lines == 0 else 3, 0,
                            "%d data lines, INFO.TXT has exactly one" % info.data_lines))
    firsts, lasts = _dates(info, "DataOd"), _dates(info, "DataDo")
    if not firsts or not lasts or firsts[0][1] is None or lasts[0][1] is None:
        return
    (_, first, first_text), (number, last, last_text) = firsts[0], lasts[0]
    if last < first:
        faults.append(Fault(f.INFO.name, number, info.column("DataDo") + 1,
                            "DataDo %s is before DataOd %s" % (last_text, first_text)))
        return
    if stock:
        column = stock.column("Data") + 1
        for line, date, text in _dates(stock, "Data"):
            if date not in (None, last):
                faults.append(Fault(stock.format.name, line, column,
                                    "Data %s is not the period's last day %s (INFO.TXT)"
                                    % (text, last_text)))
    if headers:
        column = headers.column("DataWystawienia") + 1
        for line, date, text in _dates(headers, "DataWystawienia"):
            if date is not None and not first <= date <= last:
                faults.append(Fault(headers.format.name, line, column,
                                    "DataWystawienia %s is outside the period %s to %s (INFO.TXT)"
                                    % (text, first_text, last_text)))


def _unknown_stock(stock, faults):
    """The stock "0.0" belongs to an unknown product, whose unit reads "Nieznany towar"."""
    s, u = stock.column("Stan"), stock.column("Jednostka")
    for line, raw, values in stock.rows:
        if len(raw) > u and values[s] == f.UNKNOWN_STOCK and values[u] not in (
                None, f.UNKNOWN_PRODUCT):
            faults.append(Fault(stock.format.name, line, s + 1,
                                "Stan 0.0 is an unknown product's, but its Jednostka is %r, not %r"
                                % (values[u], f.UNKNOWN_PRODUCT)))


WORK_FOLDER = "ZOLT.tmp"


def _unfinished_export(folder, read, faults):
    """An export that did not finish: the module takes INFO.TXT away before it moves its first
    file in and puts it back last, and removes its work folder ZOLT.tmp after the summary, so a
    folder with either sign may hold files of more than one run."""
    if os.path.lexists(os.path.join(folder, WORK_FOLDER)):
        faults.append(Fault(WORK_FOLDER, 0, 0, "the export into this folder did not finish (or is "
                            "still running): its files may not all be of one run"))
    others = [name for name, r in read.items() if r is not None and name != f.INFO.name]
    if read[f.INFO.name] is None and others:
        faults.append(Fault(f.INFO.name, 0, 0, "missing beside %s: the export into this folder "
                            "did not finish, its files are not all of one run" % ", ".join(others)))


def check_folder(folder, log=None, warnings=None):
    """Every fault of the export folder (and of the last summary in log), in file order; the
    lines a standard CSV reader misreads go to warnings when it is a list."""
    faults = []
    read = {}
    for file_format in f.FILES:
        read[file_format.name] = read_file(folder, file_format, faults, warnings)
    products, customers = read["PRODUKTY.TXT"], read["ODBIORCY.TXT"]
    headers, lines = read["FAKT_NAG.TXT"], read["FAKT_POZ.TXT"]
    stock, info = read["STANY.TXT"], read["INFO.TXT"]

    for r, column in ((products, "IdProduktu"), (stock, "IdProduktu"), (customers, "IdOdbiorcy")):
        if r:
            _unique_ascending(r, column, faults)
    joins = [
        (lines, "NumerFaktury", headers, "NumerFaktury", "has no line in"),
        # A document none of whose lines is exported gives no FAKT_NAG.TXT line, so every
        # document has a line of its own (by number: the two families may share one).
        (headers, "NumerFaktury", lines, "NumerFaktury", "has no line in"),
        (lines, "IdProduktu", products, "IdProduktu", "is not listed in"),
        (lines, "IdProduktu", stock, "IdProduktu", "is not listed in"),
        (headers, "IdOdbiorcy", customers, "IdOdbiorcy", "is not listed in"),
        # Products, stock and customers come from the exported lines and documents only, so
        # PRODUKTY.TXT and STANY.TXT also list the same identifiers.
        (products, "IdProduktu", lines, "IdProduktu", "is on no line of"),
        (stock, "IdProduktu", lines, "IdProduktu", "is on no line of"),
        (customers, "IdOdbiorcy", headers, "IdOdbiorcy", "is on no line of"),
    ]
    for source, column, target, target_column, what in joins:
        if source and target:
            _join(source, column, target, target_column, faults, what)
    if stock:
        _unknown_stock(stock, faults)
    if info:
        _period(info, stock, headers, faults)
    _unfinished_export(folder, read, faults)
    if log is not None:
        faults += check_log(folder, log, read)

    order = {file_format.name: i for i, file_format in enumerate(f.FILES)}

    def in_file_order(found):
        return sorted(found, key=lambda x: (order.get(x.file, len(order)), x.line, x.column))
    if warnings is not None:
        warnings[:] = in_file_order(warnings)
    return in_file_order(faults)
