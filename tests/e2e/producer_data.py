"""Random data sets whose texts hold what the producer's tools stumble over (quotes, semicolons,
the three characters '";"', leading zeros, negative numbers, Polish letters), their export, and
the six files' cells as the data set means them.

    data = random_data_set(seed)               # a data set for zolt-host
    folder = export_data_set(build, data)      # the export folder it gives
    expected_cells(data)                       # file name -> list of rows (lists of texts),
                                               # in the order the export writes them

The model behind expected_cells is kept to what these data sets use: every line is exported
(every warehouse and group selected, no category excluded, no line left out), no line of a
family 103 document merges with another (each document sells a product once), every address
has the form "ul. STREET N, NN-NNN CITY", and every text fits its column."""

import datetime
import decimal
import os
import random

import zolt

TODAY = "2024-03-11"
PERIOD = ("2024-03-04", "2024-03-10")
SYMBOL = "ZOLT1"
FOLDER = SYMBOL + "_11-03-2024"

_LETTERS = "abcdefghijklmnoprstuwyzABCDEFGHIJKLMNOPRSTUWYZąćęłńóśźżĄĆĘŁŃÓŚŹŻ"
# What a plain CSV import stumbles over, in the columns whose quotes are not doubled.
_TRICKS = ['"', ";", '";"', '"";', ' "', '";']


def _text(rng, length, tricks=True, digits=True, limit=None):
    """A text of about length characters (at most limit), no blank at either end, no '.' (no
    street prefix can appear in an address by chance)."""
    alphabet = _LETTERS + (" 0123456789" if digits else " ")
    out = "".join(rng.choice(alphabet) for _ in range(length))
    if tricks:
        for _ in range(rng.randint(1, 2)):
            at = rng.randint(0, len(out))
            out = out[:at] + rng.choice(_TRICKS) + out[at:]
    out = out[:limit].strip()
    return out or "x"


def random_data_set(seed, tricky=True, documents=40):
    """A data set of about `documents` documents of both families. tricky=False gives texts
    without quotes and semicolons (strict CSV lines), with the same leading zeros, negative
    numbers and Polish letters."""
    rng = random.Random(seed)
    chance = 0.35 if tricky else 0.0

    def text(length, limit):
        return _text(rng, length, tricks=rng.random() < chance, limit=limit)

    customers = []
    numbers = rng.sample(range(1, 99999), 12) + [-5]
    for number in numbers:
        street = _text(rng, rng.randint(3, 14), tricks=rng.random() < chance, digits=False)
        city = _text(rng, rng.randint(3, 14), tricks=rng.random() < chance, digits=False)
        code = "%02d-%03d" % (rng.randint(0, 99), rng.randint(0, 999))
        nip = "%03d-%03d-%02d-%02d" % tuple(rng.randint(0, 999) % m for m in (1000, 1000, 100, 100))
        if rng.random() < chance:
            nip = rng.choice(['PL "', 'X;"', '";"']) + nip
        customers.append({"number": number, "name": text(rng.randint(5, 60), 100),
                          "address": "ul. %s %d, %s %s" % (street, rng.randint(1, 99), code, city),
                          "nip": nip})
    products = []
    keys = set()
    while len(products) < 25:
        warehouse, number = rng.randint(1, 3), rng.choice([rng.randint(1, 32767), -7, 5, 77])
        if (warehouse, number) in keys:
            continue
        keys.add((warehouse, number))
        unit = text(rng.randint(1, 8), 17)
        products.append({"number": number, "warehouse": warehouse, "name": text(rng.randint(3, 50), 50),
                         "ean": "".join(rng.choice("0123456789") for _ in range(rng.randint(1, 13))),
                         "unit": unit, "stock": rng.randint(-5000000, 50000000)})
    docs = []
    for family in (103, 811):
        for k in range(documents // 2):
            width = 16 if family == 103 else 50
            number = ("FV " if family == 103 else "FS ") + text(rng.randint(1, width - 3), width - 3)
            day = "2024-03-%02d" % rng.randint(4, 10)
            lines = []
            for product in rng.sample(products, rng.randint(1, 4)):
                value = rng.choice([rng.randint(-10**9, 10**10) * 100, -1, 0, 4999])
                lines.append({"product": product["number"], "warehouse": product["warehouse"],
                              "quantity": rng.choice([rng.randint(-99999, 999999) or 1, 1000]),
                              "unit": text(rng.randint(1, 13), 13), "value1": float(value),
                              "value2": float(value), "group": 1})
            doc = {"family": family, "number": number, "date": day,
                   "customer": rng.choice(customers)["number"], "seller": text(rng.randint(3, 50), 50),
                   "value_mode": True, "lines": lines}
            if family == 103:
                doc["number2"] = "WZ " + text(rng.randint(1, 39), 39)
            docs.append(doc)
    # One number that both families use: the join of lines to documents must tell them apart.
    docs[-1]["number"] = docs[0]["number"]
    if tricky:
        # The one ambiguous case: '";"' where NumerFakturyK and Sprzedawca meet.
        docs[1]["number2"] = 'WZ 1";"2'
        docs[2]["seller"] = 'Jan";"Nowak'
    return {"company": {"nip": "PL 779-231-45-06"}, "customers": customers, "products": products,
            "documents": docs}


def export_data_set(build, data, home=None, symbol=SYMBOL):
    """Exports the data set for the week of PERIOD under the sender's symbol; the export folder
    (its files are checked by zolt-check as every successful run's are)."""
    home = home or zolt.temp_folder()
    output = os.path.join(home, "eksport")
    result = build.run("--path", build.path(output), "--from", PERIOD[0], "--to", PERIOD[1],
                       "--symbol", symbol, "--warehouses", "all", "--groups", "all",
                       home=home, data=data, today=TODAY)
    assert result.code == 0, result
    return os.path.join(output, symbol + FOLDER[len(SYMBOL):])


def _decimal(number, decimals):
    text = "%0.*f" % (decimals, number)
    return text if len(text) <= 20 else ""


def _id(warehouse, product):
    return "%03d%06d" % (warehouse, product)


def expected_cells(data, symbol=SYMBOL):
    """File name -> rows of texts as the data set means them, in the files' order."""
    customers = {c["number"]: c for c in data["customers"]}
    products = {(p["warehouse"], p["number"]): p for p in data["products"]}
    docs = sorted(data["documents"], key=lambda d: d["family"] != 103)  # family 103 first
    headers, lines, sold, buyers = [], [], set(), set()
    for doc in docs:
        headers.append([doc["number"], "%06d" % doc["customer"], _day(doc["date"]),
                        doc.get("number2", "") if doc["family"] == 103 else "", doc["seller"]])
        buyers.add(doc["customer"])
        for position, line in enumerate(doc["lines"], 1):
            value = line["value1"] if doc["value_mode"] else line["value2"]
            lines.append(["%04d" % position, doc["number"], _id(line["warehouse"], line["product"]),
                          _decimal(line["quantity"] / 1000.0, 3), _decimal(value / 10000.0, 2),
                          line["unit"]])
            sold.add((line["warehouse"], line["product"]))
    by_id = sorted(sold, key=lambda k: _id(*k).encode())
    last_day = _day(PERIOD[1])
    product_rows = [[_id(*k), products[k]["name"], products[k]["ean"]] for k in by_id]
    stock_rows = [[last_day, _id(*k), "%0.3f" % (products[k]["stock"] / 1000.0),
                   products[k]["unit"], ""] for k in by_id]
    customer_rows = []
    for number in sorted(buyers, key=lambda n: ("%06d" % n).encode()):
        c = customers[number]
        street, rest = c["address"].rsplit(", ", 1)
        code, city = rest.split(" ", 1)
        customer_rows.append(["%06d" % number, c["name"], street + ",", city, code,
                              c["nip"].replace("-", "")])
    info = [[symbol, data["company"]["nip"].replace("-", ""), _day(PERIOD[0]), last_day,
             "Borvik"]]
    return {"PRODUKTY.TXT": product_rows, "ODBIORCY.TXT": customer_rows,
            "FAKT_NAG.TXT": headers, "FAKT_POZ.TXT": lines, "STANY.TXT": stock_rows,
            "INFO.TXT": info}


def documents_of_lines(data):
    """For each FAKT_POZ.TXT line of expected_cells(data), the index of its own document among
    the FAKT_NAG.TXT lines."""
    docs = sorted(data["documents"], key=lambda d: d["family"] != 103)
    return [k for k, doc in enumerate(docs) for _ in doc["lines"]]


def _day(iso):
    year, month, day = iso.split("-")
    return "%s-%s-%s" % (day, month, year)


def ambiguous_lines(expected):
    """(file, data line index) of the lines no rule can read back: '";"' inside NumerFakturyK or
    Sprzedawca of FAKT_NAG.TXT, where more than one cut leaves both within 50 characters."""
    found = set()
    for i, row in enumerate(expected["FAKT_NAG.TXT"]):
        joined = row[3] + '";"' + row[4]
        cuts = [at for at in range(len(joined)) if joined.startswith('";"', at)
                and at <= 50 and len(joined) - at - 3 <= 50]
        if len(cuts) > 1:
            found.add(("FAKT_NAG.TXT", i))
    return found


# The columns that the recipes read as numbers and as dates (by column index); every other
# column is text, which keeps the leading zeros of identifiers and codes.
NUMBERS = {"FAKT_POZ.TXT": {3, 4}, "STANY.TXT": {2}}
DATES = {"FAKT_NAG.TXT": {2}, "STANY.TXT": {0}, "INFO.TXT": {2, 3}}


def same(name, column, want, have, guessed_types=False):
    """Whether a cell read as have (text, Decimal, float, date or None) is the text want. A
    number or date is right only in a column of numbers or dates, unless the reader guessed the
    types itself (guessed_types), when a number equal to the text's counts."""
    if have is None:
        return want == ""
    if isinstance(have, str):
        return have == want
    if isinstance(have, datetime.date):
        return (guessed_types or column in DATES.get(name, ())) and \
            have.strftime("%d-%m-%Y") == want
    if not (guessed_types or column in NUMBERS.get(name, ())) or want == "":
        return False
    try:
        if isinstance(have, float):
            return abs(float(want) - have) <= 1e-9 * max(1.0, abs(have))
        return decimal.Decimal(want) == have
    except (ValueError, decimal.InvalidOperation):
        return False


def compare(expected, read, skip=frozenset(), guessed_types=False):
    """(cells read right, cells in all, [(file, line index, column, expected, read)] of the
    wrong ones) of a recipe's tables against the expected ones, line by line in file order.
    Lines in skip (file, index) are left out of both counts."""
    right, total, wrong = 0, 0, []
    for name, rows in expected.items():
        got = read.get(name, [])
        for i, row in enumerate(rows):
            if (name, i) in skip:
                continue
            cells = got[i] if i < len(got) else None  # a line the reader lost
            for j, want in enumerate(row):
                total += 1
                # a reader may leave out the empty cells at a line's end
                have = None if cells is None or j >= len(cells) else cells[j]
                if cells is not None and same(name, j, want, have, guessed_types):
                    right += 1
                else:
                    wrong.append((name, i, j, want, have))
    return right, total, wrong
