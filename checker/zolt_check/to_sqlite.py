"""--sqlite: loads an export folder into an SQLite database, one table per file, so that an
analyst gathers many senders' weeks in one database.

Every table carries the export it came from (export_id, a row of the table exports), and the
sender's symbol and NIP from INFO.TXT. Numbers are NUMERIC (doubles in SQLite, exact to 15
significant digits), dates ISO text (YYYY-MM-DD, so that they sort and compare), identifiers
text (they keep their leading zeros). An export is known by
its sender and period (symbol, NIP, DataOd, DataDo): loading it again, from the same folder or
from a later export of the same week, replaces it, so nothing is counted twice.

FAKT_POZ.TXT names its document by number only, and the sender's two kinds of document may use
the same number; fakt_nag.dokument and fakt_poz.dokument (the document's line in FAKT_NAG.TXT)
join a line to its own document. The files list each document's lines together, in the order
of the documents."""

import os
import sqlite3

from . import formats as f

# table, file, columns: (column name of the file or None, SQL column, SQL type)
_TABLES = [
    ("produkty", f.PRODUKTY, [("IdProduktu", "TEXT"), ("NazwaProduktu", "TEXT"),
                              ("EAN", "TEXT")]),
    ("odbiorcy", f.ODBIORCY, [("IdOdbiorcy", "TEXT"), ("Nazwa", "TEXT"), ("Adres", "TEXT"),
                              ("Miasto", "TEXT"), ("Kod", "TEXT"), ("NIP", "TEXT")]),
    ("fakt_nag", f.FAKT_NAG, [("NumerFaktury", "TEXT"), ("IdOdbiorcy", "TEXT"),
                              ("DataWystawienia", "DATE"), ("NumerFakturyK", "TEXT"),
                              ("Sprzedawca", "TEXT")]),
    ("fakt_poz", f.FAKT_POZ, [("NrPozycji", "INTEGER"), ("NumerFaktury", "TEXT"),
                              ("IdProduktu", "TEXT"), ("Ilosc", "NUMERIC"),
                              ("WartoscNettoPoUpuscie", "NUMERIC"), ("Jednostka", "TEXT")]),
    ("stany", f.STANY, [("Data", "DATE"), ("IdProduktu", "TEXT"), ("Stan", "NUMERIC"),
                        ("Jednostka", "TEXT"), ("SymbolHali", "TEXT")]),
    ("info", f.INFO, [("Symbol", "TEXT"), ("NIP", "TEXT"), ("DataOd", "DATE"),
                      ("DataDo", "DATE"), ("Producent", "TEXT")]),
]
# The joins' keys.
_INDEXES = [("produkty", "IdProduktu"), ("stany", "IdProduktu"), ("odbiorcy", "IdOdbiorcy"),
            ("fakt_nag", "IdOdbiorcy"), ("fakt_nag", "NumerFaktury"), ("fakt_nag", "dokument"),
            ("fakt_poz", "NumerFaktury"), ("fakt_poz", "IdProduktu"), ("fakt_poz", "dokument")]


def _schema(db):
    db.execute("CREATE TABLE IF NOT EXISTS exports (export_id INTEGER PRIMARY KEY, "
               "folder TEXT NOT NULL, sender_symbol TEXT NOT NULL, sender_nip TEXT NOT NULL, "
               "date_from DATE NOT NULL, date_to DATE NOT NULL, loaded_at TEXT NOT NULL, "
               "UNIQUE (sender_symbol, sender_nip, date_from, date_to))")
    for table, _, columns in _TABLES:
        extra = ", dokument INTEGER" if table in ("fakt_nag", "fakt_poz") else ""
        db.execute("CREATE TABLE IF NOT EXISTS %s (export_id INTEGER NOT NULL REFERENCES "
                   "exports, sender_symbol TEXT NOT NULL, sender_nip TEXT NOT NULL, %s%s)"
                   % (table, ", ".join("%s %s" % c for c in columns), extra))
    for table, column in _INDEXES:
        db.execute("CREATE INDEX IF NOT EXISTS %s_%s ON %s (export_id, %s)"
                   % (table, column.lower(), table, column))


def _typed(sql_type, text):
    if sql_type == "DATE":
        day, month, year = text.split("-")
        return "%s-%s-%s" % (year, month, day)
    if sql_type == "INTEGER":
        return int(text)
    if sql_type == "NUMERIC":
        # The texts are exact decimals; NUMERIC keeps them as numbers. An empty value (too long
        # for its column in the export) is NULL.
        return float(text) if text else None
    return text


def _documents(headers, lines):
    """The FAKT_NAG data line of each FAKT_POZ line's document: the files keep the documents'
    order and each document's lines together, so the lines walk along the headers. Where two
    documents in a row share their number, a line number that does not grow starts the next."""
    at, previous, found = 0, None, []
    numbers = [values[0] for _, values in headers]
    for _, values in lines:
        number, position = values[1], int(values[0])
        if at < len(numbers) and numbers[at] == number and previous is not None \
                and position <= previous and at + 1 < len(numbers) and numbers[at + 1] == number:
            at += 1
        while at < len(numbers) and numbers[at] != number:
            at += 1
        if at == len(numbers):
            found.append(None)
            at, previous = 0, None
            continue
        found.append(headers[at][0] - 1)
        previous = position
    return found


def load_sqlite(tables, folder, database):
    """Loads the read folder (tables.read_tables) into database; returns (export_id, replaced:
    whether an earlier load of the same export was replaced)."""
    (_, info), = tables.files["INFO.TXT"]
    symbol, nip, date_from, date_to = (info[0], info[1], _typed("DATE", info[2]),
                                       _typed("DATE", info[3]))
    db = sqlite3.connect(database)
    try:
        with db:
            _schema(db)
            old = db.execute("SELECT export_id FROM exports WHERE sender_symbol = ? AND "
                             "sender_nip = ? AND date_from = ? AND date_to = ?",
                             (symbol, nip, date_from, date_to)).fetchone()
            if old:
                for table, _, _ in _TABLES:
                    db.execute("DELETE FROM %s WHERE export_id = ?" % table, old)
                db.execute("DELETE FROM exports WHERE export_id = ?", old)
            export_id = db.execute(
                "INSERT INTO exports (folder, sender_symbol, sender_nip, date_from, date_to, "
                "loaded_at) VALUES (?, ?, ?, ?, ?, datetime('now'))",
                (os.path.basename(os.path.abspath(folder)), symbol, nip, date_from,
                 date_to)).lastrowid
            documents = _documents(tables.files["FAKT_NAG.TXT"], tables.files["FAKT_POZ.TXT"])
            for table, file_format, columns in _TABLES:
                rows = tables.files[file_format.name]
                names = ["export_id", "sender_symbol", "sender_nip"] + [c for c, _ in columns]
                values = [[export_id, symbol, nip] + [_typed(t, v) for (_, t), v in
                                                      zip(columns, texts)]
                          for _, texts in rows]
                if table == "fakt_nag":
                    names.append("dokument")
                    for row, (number, _) in zip(values, rows):
                        row.append(number - 1)
                elif table == "fakt_poz":
                    names.append("dokument")
                    for row, document in zip(values, documents):
                        row.append(document)
                db.executemany("INSERT INTO %s (%s) VALUES (%s)" % (
                    table, ", ".join(names), ", ".join("?" * len(names))), values)
        return export_id, bool(old)
    finally:
        db.close()
