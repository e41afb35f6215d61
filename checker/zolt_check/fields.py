"""What the text of one column may be: Windows-1250 without control bytes, no longer than its row
field holds, and in the form its kind has (numbers, dates, identifiers)."""

import datetime
import re

from . import formats as f

_DECIMALS = {f.QUANTITY: 3, f.VALUE: 2, f.STOCK: 3}
_POSTAL_CODE = re.compile(rb"\d\d-\d\d\d")
_DATE = re.compile(rb"(\d\d)-(\d\d)-(\d\d\d\d)")
_INTEGER = re.compile(rb"-?\d+")
_WAREHOUSE = re.compile(rb"0\d\d")


def _shown(raw):
    text = raw.decode("cp1250", "replace")
    return repr(text if len(text) <= 40 else text[:37] + "...")


def _padded(text, width, low, high):
    """The number that "%0<width>d" wrote as text, or None when text is not such a number."""
    if not _INTEGER.fullmatch(text):
        return None
    number = int(text)
    if not low <= number <= high or b"%0*d" % (width, number) != text:
        return None
    return number


def number_form(decimals):
    # "%0.Nf" of a finite number: an optional sign, no leading zeros, "." and N decimals.
    return re.compile(rb"-?(0|[1-9]\d*)\.\d{%d}" % decimals)


_NUMBER_FORMS = {kind: number_form(n) for kind, n in _DECIMALS.items()}


def parse_date(raw):
    """The date of a DD-MM-YYYY text, or None."""
    m = _DATE.fullmatch(raw)
    if not m:
        return None
    try:
        return datetime.date(int(m.group(3)), int(m.group(2)), int(m.group(1)))
    except ValueError:
        return None


def _reads_as_utf8_letters(raw):
    """Whether the text is UTF-8 of characters that Windows-1250 has, as a text that the
    sender's system held and something wrote in UTF-8 is. A Windows-1250 text can hold a valid
    UTF-8 sequence by chance ("SPÓŁKA": Ó Ł reads as a Cyrillic letter, "BÄŁ" as a Latvian
    one), but hardly one that reads as characters Windows-1250 could have held."""
    if all(b < 0x80 for b in raw):
        return False
    try:
        text = raw.decode("utf-8")
    except UnicodeDecodeError:
        return False
    try:
        text.encode("cp1250")
    except UnicodeEncodeError:
        return False
    return True


_ASCII_TEXT = re.compile(rb"[\x20-\x7e]*")
# DEL is a control byte too; a carriage return is the whole line's fault
_CONTROL = re.compile(rb"[\x00-\x0c\x0e-\x1f\x7f]")


def encoding_problem(raw):
    if _ASCII_TEXT.fullmatch(raw):
        return None
    if _reads_as_utf8_letters(raw):
        return "UTF-8 text, not Windows-1250: %r" % raw.decode("utf-8")[:40]
    try:
        raw.decode("cp1250")
    except UnicodeDecodeError as e:
        return "byte 0x%02X at character %d is no Windows-1250 character" % (raw[e.start],
                                                                             e.start + 1)
    control = _CONTROL.search(raw)
    if control:
        return "control byte 0x%02X at character %d" % (raw[control.start()],
                                                        control.start() + 1)
    return None


def form_problem(column, raw):
    """What is wrong with the form of the column's text, or None."""
    kind = column.kind
    if kind == f.PRODUCT_ID:
        # three digits of warehouse (0..99 take part), then "%06d" of a nonzero 16-bit product
        product = _padded(raw[3:], 6, -32768, 32767)
        if not (_WAREHOUSE.fullmatch(raw[:3]) and product):
            return "%s is not a product identifier (warehouse in 3 digits, product in 6)" % (
                _shown(raw))
    elif kind == f.CUSTOMER_ID:
        if _padded(raw, 6, -2**31, 2**31 - 1) is None:
            return "%s is not a customer identifier (customer number in 6 digits)" % _shown(raw)
    elif kind == f.LINE_NUMBER:
        if not _padded(raw, 4, 1, 2**31 - 1):
            return "%s is not a line number (4 digits)" % _shown(raw)
    elif kind in _NUMBER_FORMS:
        if kind == f.STOCK and raw == f.UNKNOWN_STOCK.encode():
            return None  # the unknown product's stock; checked against its unit by the folder
        if not _NUMBER_FORMS[kind].fullmatch(raw):
            return "%s is not a number with %d decimals and '.'" % (_shown(raw), _DECIMALS[kind])
    elif kind == f.DATE:
        if parse_date(raw) is None:
            return "%s is not a date DD-MM-YYYY" % _shown(raw)
    elif kind == f.POSTAL_CODE:
        if raw and not _POSTAL_CODE.fullmatch(raw):
            return "%s is not a postal code NN-NNN" % _shown(raw)
    elif kind == f.NIP:
        if b"-" in raw:
            return "%s: a tax number is written without '-'" % _shown(raw)
    elif kind == f.EMPTY:
        if raw:
            return "%s: this column is always empty" % _shown(raw)
    elif kind == f.PRODUCER:
        if raw != f.PRODUCER_NAME.encode():
            return "%s: the producer is always %s" % (_shown(raw), f.PRODUCER_NAME)
    return None


def column_problems(column, raw):
    """Every fault of one column's text, each a text."""
    problems = []
    encoding = encoding_problem(raw)
    if encoding:
        problems.append(encoding)
    if len(raw) > column.width:
        problems.append("%d characters, at most %d" % (len(raw), column.width))
    form = None if encoding else form_problem(column, raw)
    if form:
        problems.append(form)
    return problems
