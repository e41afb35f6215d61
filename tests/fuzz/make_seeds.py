#!/usr/bin/env python3
"""Writes the seed inputs of the fuzz targets into tests/fuzz/corpus/<target>/seed-*.

Regression inputs (inputs that once failed) are kept beside them as regression-* and are never
rewritten here. Texts are Mazovia bytes, as the plug-in holds them.

    python3 tests/fuzz/make_seeds.py
"""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))

# Mazovia bytes of the Polish letters (the rest is ASCII).
MAZOVIA = {"ą": 0x86, "ć": 0x8D, "ę": 0x91, "ł": 0x92, "ń": 0xA4, "ó": 0xA2, "ś": 0x9E,
           "ź": 0xA6, "ż": 0xA7, "Ą": 0x8F, "Ć": 0x95, "Ę": 0x90, "Ł": 0x9C, "Ń": 0xA5,
           "Ó": 0xA3, "Ś": 0x98, "Ź": 0xA0, "Ż": 0xA1}


def maz(text):
    return bytes(MAZOVIA.get(c, ord(c)) for c in text)


def write(target, name, data):
    folder = os.path.join(HERE, "corpus", target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "seed-" + name), "wb") as f:
        f.write(data)


def record(size, fields):
    """A record of size bytes with fields {offset: bytes}."""
    r = bytearray(size)
    for offset, value in fields.items():
        r[offset:offset + len(value)] = value
    return bytes(r)


def text(s, width):
    b = maz(s)[:width - 1]
    return b + b"\0"


def header103(number, customer, address, nip, seller, customer_no, value_mode=1):
    return record(1024, {2: text(number, 17), 19: text("K " + number, 43), 62: text(customer, 101),
                         163: text(address, 51), 214: text(nip, 14), 228: bytes([value_mode]),
                         230: b"20240305\0", 479: text(seller, 51),
                         898: struct.pack("<i", customer_no)})


def line103(product, warehouse, quantity, value, unit, pairing=0, no_merge=0, group=10):
    return record(256, {140: struct.pack("<i", quantity), 144: text(unit, 14),
                        158: struct.pack("<d", value), 176: struct.pack("<d", value / 2),
                        184: struct.pack("<h", no_merge), 244: struct.pack("<h", 1),
                        248: struct.pack("<h", group), 250: struct.pack("<h", warehouse),
                        252: struct.pack("<h", product), 254: struct.pack("<h", pairing)})


def header811(number, customer, address, nip, seller, customer_no):
    return record(1469, {2: text(number, 51), 53: text(customer, 101), 154: text(address, 51),
                         205: text(nip, 14), 219: b"\1", 230: b"20240306\0",
                         539: text(seller, 51), 1449: struct.pack("<i", customer_no)})


def line811(product, warehouse, quantity, value, unit, group=20):
    return record(515, {140: struct.pack("<i", quantity), 144: text(unit, 14),
                        158: struct.pack("<d", value), 176: struct.pack("<d", value),
                        212: struct.pack("<h", 2), 214: struct.pack("<h", group),
                        509: struct.pack("<h", warehouse), 511: struct.pack("<h", product)})


def customer(name, address, nip):
    return record(1536, {19: text(name, 101), 120: text(address, 56), 176: text(nip, 51)})


def product(name, ean, unit, stock):
    return record(1024, {2: text(name, 121), 123: text(ean, 34), 157: text(unit, 18),
                         175: struct.pack("<i", stock)})


FETCH, PASS, END, FOUND, UNKNOWN = b"\0", b"\1", b"\xff", b"\1", b"\0"

# The order in which the target's stand-ins take their input: the 103 scan (headers, each
# followed by its lines and an end), the customer lookup at a document's first accepted line,
# then the 811 scan the same way, then one product lookup per invoice line.
rows = (FETCH + header103("FV 1/2024", "Hurtownia \"Pod Lipą\"", "ul. Kwiatowa 5, 00-123 Warszawa",
                          "123-456-78-90", "Jan Kowalski", 77)
        + PASS + line103(23, 1, 1500, 123450.0, "szt.", pairing=0)
        + FOUND + customer("Hurtownia \"Pod Lipą\" Sp. z o.o.", "ul. Kwiatowa 5, 00-123 Warszawa",
                           "PL 123-456-78-90")
        + PASS + line103(23, 1, 500, 1000.0, "szt.", pairing=-1)
        + PASS + line103(41, 2, 2000, 55000.0, "kg", no_merge=1)
        + END + END
        + FETCH + header811("PA 7/2024", "Sklep \"U Zosi\"", "31-147 Kraków, Pasaż 12",
                            "676-101-22-33", "Anna Nowak", 102)
        + PASS + line811(23, 1, 3000, 99000.0, "szt.")
        + UNKNOWN
        + PASS + line811(99, 10, -1000, -5000.0, "op.")
        + END + END
        + FOUND + product("Mąka pszenna \"Basia\" 1 kg", "5900000000017", "szt.", -1500)
        + FOUND + product("Cukier", "5900000000024", "kg", 0)
        + UNKNOWN + FOUND + product("Olej", "59\"00", "l", 2147483647))

write("row_builders", "empty", b"")
write("row_builders", "sample-documents", rows)
write("row_builders", "unterminated", b"\0" + b"\xff" * 1024 + b"\1" + b"\x7f" * 256 + b"\1" + b"\"" * 1536)

for i, address in enumerate(["ul. Kwiatowa 5, 00-123 Warszawa", "Pasaż \"Długa\" 12 31-147 Kraków",
                             "80-831 Gdańsk, ul. Ogarna 21", "47-200 Kędzierzyn-Koźle, Piastowska 12",
                             "Stary Rynek 3 Łomża", "ul. Rynek 1", "Zamość 22-400", "",
                             "os. Kościuszki 7, 30-114 Kraków", "AL. Jana Pawła 2 00-001",
                             "00-123", "00-1234 Warszawa", "  ul.  ", "x" * 300]):
    write("split_address", "%02d" % i, maz(address))

for i, (width, t) in enumerate([(101, "Hurtownia \"Pod Lipą\""), (1, "a"), (2, "\""),
                                (3, "\"a"), (5, "\"\"\"\""), (15, "59\"00\"00\"00\"00\"0"),
                                (256, "\"" * 300), (1024, "y" * 1100)]):
    write("quote_for_csv", "%02d" % i, struct.pack("<H", width - 1) + maz(t))

# The options record as the sample demo leaves it: 4..10 March 2024, HURTEX, warehouses 1-3 and
# 10, groups 10, 20, 30 and 40.
warehouses = [1 if w in (1, 2, 3, 10) else 0 for w in range(100)]
groups = [1 if g in (10, 20, 30, 40) else 0 for g in range(451)]
options = (text("20240304", 9) + text("20240310", 9) + text("HURTEX", 21).ljust(21, b"\0")
           + maz("C:\\EKSPORT").ljust(201, b"\0")
           + struct.pack("<100H", *warehouses) + struct.pack("<451H", *groups))
assert len(options) == 1342
write("options_file", "sample", options)
write("options_file", "empty", b"")
write("options_file", "short", options[:1341])
write("options_file", "long", options + b"\x01\x02")
write("options_file", "unterminated", b"\xff" * 1342)
